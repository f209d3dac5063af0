import itertools
import json
import re
import types

import pytest

import designdescription as dd

DATE = re.compile(rb'"creationDate":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"')


def mask_date(data):
    """The document with each graph's creation date (local time of its
    making, to the second) blanked, after checking its form."""
    masked, found = DATE.subn(b'"creationDate":""', data)
    assert found == data.count(b'"creationDate"'), data
    return masked


@pytest.fixture
def write(tmp_path):
    """Writes a description to a new file and returns the file's bytes."""
    numbers = itertools.count()

    def write(description):
        path = tmp_path / ("document-%d.json" % next(numbers))
        description.to_json(str(path))
        return path.read_bytes()

    return write


@pytest.fixture
def parse(write):
    """Writes a description and returns the document as Python values."""

    def parse(description):
        return json.loads(write(description).decode("utf-8"))

    return parse


def design_objects(document, graph=0):
    return document["designDescription"]["designGraphs"][graph]["designObjects"]


def ids_by_path(document):
    """Each design object's id, by its relative path (the library draws ids
    itself and has no way to read them)."""
    return {o["relativePath"]: o["id"] for o in design_objects(document)}


@pytest.fixture
def scene():
    """A description holding a graph of four objects: o references t under
    "x-ref" and n under "assembly"; u is referenced by none."""
    s = types.SimpleNamespace(
        d=dd.DesignDescription(),
        g=dd.DesignGraph(),
        o=dd.DesignObject().relative_path("o"),
        t=dd.DesignObject().relative_path("t"),
        n=dd.DesignObject().relative_path("n"),
        u=dd.DesignObject().relative_path("u"),
    )
    s.o.reference(s.t).reference(s.n, type="assembly")
    s.g.design_object(s.o).design_object(s.t).design_object(s.n).design_object(s.u)
    s.d.design_graph(s.g)
    return s
