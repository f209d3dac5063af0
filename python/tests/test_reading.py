"""Reading documents back: both halves of the package meet (what one writes
the other reads value for value, and writes again to the same bytes), a
refused document says where and why, and the views keep their document."""

import gc
import importlib.util
import json
import os
import pathlib
import subprocess
import sys

import pytest

import designdescription as dd


def build(texts):
    """A description of two graphs whose object texts are `texts`, with
    metadata given twice, references of two types, relationships, a root in
    another graph and a target in none."""
    d = dd.DesignDescription().id(texts[0]).name(texts[1]).current_version("7")
    g, h = dd.DesignGraph().creating_service(texts[2]), dd.DesignGraph()
    a, b, c, loose = dd.DesignObject(), dd.DesignObject(), dd.DesignObject(), dd.DesignObject()
    a.display_name(texts[3]).about(texts[4]).relative_path("parts/a.step").version(3)
    a.metadata("k", "v").metadata("k", texts[5]).metadata("", "")
    b.display_name("b").version(4294967295)
    a.reference(b).reference(b, type="uses").reference(c, type="uses").reference(b, type="uses")
    a.add_reference_metadata(b, "quantity", "4", type="uses").add_reference_metadata(b, texts[6], "5", type="uses")
    b.reference(c, type="fits").reference(loose)
    g.design_object(a).design_object(b).root_design_object(a).root_design_object(c)
    h.design_object(c).root_design_object(c)
    d.design_graph(g).design_graph(h)
    return d, (a, b, c, loose)


TEXTS = [
    "d-1",
    'quoted "name"\twith a tab',
    "modeler é",
    "Bracket",
    'a"b\\c\n\t\x01/é',
    "\u202e right to left",
    "\U0001f529 bolt",
]
# Bytes that are not UTF-8 come back as surrogate escapes and go out again.
FOREIGN = [t + "\udcff\udcfe" for t in TEXTS]


def again(view):
    """The document that the writing half makes of what was read."""
    d = dd.DesignDescription().id(view.id).name(view.name).current_version(view.current_version)
    made = {}
    graphs = []
    for graph_view in view.design_graphs:
        graph = dd.DesignGraph().creating_service(graph_view.creating_service)
        graphs.append((graph, graph_view))
        for o in graph_view.design_objects:
            obj = dd.DesignObject().version(o.version).about(o.about).relative_path(o.relative_path)
            obj.display_name(o.display_name).content_type(o.content_type)
            for key, value in o.metadata:
                obj.metadata(key, value)
            made[o.id] = (obj, o)
            graph.design_object(obj)
    # Targets that are in no graph are made apart; ids are drawn in order.
    for obj, o in list(made.values()):
        for reference in o.references:
            for target in reference.ids:
                if target not in made:
                    made[target] = (dd.DesignObject(), None)
                obj.reference(made[target][0], type=reference.type)
            for relationship in reference.relationships:
                for key, value in relationship.metadata:
                    obj.add_reference_metadata(made[relationship.id][0], key, value, type=reference.type)
    for graph, graph_view in graphs:
        for root in graph_view.root_ids:
            graph.root_design_object(made[root][0])
        d.design_graph(graph)
    return d


def without_ids_and_dates(data):
    """The document's values with ids and dates left out, which a second
    writing draws anew."""
    document = json.loads(data.decode("utf-8", "surrogateescape"))
    for graph in document["designDescription"]["designGraphs"]:
        graph["creationDate"] = graph["rootIds"] = None
        for o in graph["designObjects"]:
            o["id"] = None
            for reference in o["references"]:
                reference["ids"] = len(reference["ids"])
                for relationship in reference.get("relationships", []):
                    relationship["id"] = None
    return document


@pytest.mark.parametrize("texts", [TEXTS, FOREIGN], ids=["utf-8", "not utf-8"])
def test_what_one_half_writes_the_other_reads_value_for_value(write, tmp_path, texts):
    d, (a, b, c, loose) = build(texts)
    data = write(d)
    path = tmp_path / "read.json"
    path.write_bytes(data)
    view = dd.read(path)
    assert (view.id, view.name, view.current_version) == (texts[0], texts[1], "7")
    first, second = view.design_graphs
    assert first.creating_service == texts[2] and second.creating_service == ""
    assert first.creation_date == json.loads(data.decode("utf-8", "surrogateescape"))[
        "designDescription"]["designGraphs"][0]["creationDate"]
    oa, ob = first.design_objects
    (oc,) = second.design_objects
    ids = [o.id for o in (oa, ob, oc)]
    assert first.root_ids == [ids[0], ids[2]] and second.root_ids == [ids[2]]
    assert (oa.display_name, oa.about, oa.relative_path, oa.content_type, oa.version) == (
        texts[3], texts[4], "parts/a.step", "", 3)
    assert ob.version == 4294967295
    assert oa.metadata == [("k", "v"), ("k", texts[5]), ("", "")]
    x_ref, uses = oa.references
    assert x_ref == dd.Reference("x-ref", [ids[1]], [])
    assert uses.type == "uses" and uses.ids == [ids[1], ids[2], ids[1]]
    assert uses.relationships == [dd.Relationship(ids[1], [("quantity", "4"), (texts[6], "5")])]
    # The object in no graph is a note; the bytes that are not UTF-8 each too.
    reasons = [n.reason for n in view.notes]
    assert reasons.count("no design object in the document has id %d" % (ids[2] + 1)) == 1
    assert reasons.count("not UTF-8") == (len(texts) if texts is FOREIGN else 0)
    # And written again from what was read: the same document.
    assert without_ids_and_dates(write(again(view))) == without_ids_and_dates(data)


def test_look_ups_by_id_and_by_referrer(write):
    d, (a, b, c, loose) = build(TEXTS)
    view = dd.read_bytes(write(d))
    oa, ob = view.design_graphs[0].design_objects
    oc = view.design_graphs[1].design_objects[0]
    assert view.object(ob.id) == ob and view.design_graphs[1].object(oc.id) == oc
    with pytest.raises(KeyError):
        view.design_graphs[0].object(oc.id)
    with pytest.raises(KeyError):
        view.object(oc.id + 1)  # the object in no graph
    with pytest.raises(KeyError):
        view.object(2**40)
    assert oa.targets() == [ob, ob, oc, ob] and oa.targets("x-ref") == [ob] and ob.targets() == [oc]
    assert ob.referenced_by() == [oa] and oc.referenced_by() == [oa, ob]
    assert oc.referenced_by("fits") == [ob] and oa.referenced_by() == []
    assert ob.graph == view.design_graphs[0] and oc.graph == view.design_graphs[1]
    assert list(view.design_objects) == [oa, ob, oc] and view.design_objects[-1] == oc


@pytest.mark.parametrize("change, pointer, reason", [
    (lambda t: t.replace(b'"version":3', b'"version":"3"'),
     "/designDescription/designGraphs/0/designObjects/0/version", "should be an integer, not a text"),
    (lambda t: t.replace(b'"rootIds":[', b'"rootIds": ['),
     "/designDescription/designGraphs/0/rootIds", "whitespace between tokens: the library writes none"),
    (lambda t: t[:100], "/designDescription/name", "the file ends inside this text"),
])
def test_a_refused_document_says_where_and_why(write, change, pointer, reason):
    d, _ = build(TEXTS)
    data = change(write(d))
    with pytest.raises(dd.FormatError) as refused:
        dd.read_bytes(data)
    error = refused.value
    assert isinstance(error, ValueError)
    assert (error.pointer, error.reason) == (pointer, reason)
    assert error.line == 1 and data[:error.offset].decode("utf-8").__len__() + 1 == error.column
    assert reason in str(error)


def reformatted(data):
    """The document laid out by another tool: indented, non-ASCII escaped,
    metadata keys given twice kept."""
    def layout(value, depth):
        if isinstance(value, Pairs):
            inner = ",\n".join("  " * (depth + 1) + json.dumps(k) + ": " + layout(v, depth + 1) for k, v in value)
            return "{\n" + inner + "\n" + "  " * depth + "}" if value else "{}"
        if isinstance(value, list):
            return "[" + ", ".join(layout(v, depth) for v in value) + "]"
        return json.dumps(value)

    class Pairs(list):
        pass

    return layout(json.loads(data, object_pairs_hook=Pairs), 0).encode()


def test_the_lenient_form_reads_a_reformatted_document(write):
    d, _ = build(TEXTS)
    data = write(d)
    pretty = reformatted(data)
    with pytest.raises(dd.FormatError):
        dd.read_bytes(pretty)
    strict, lenient = dd.read_bytes(data), dd.read_bytes(pretty, lenient=True)
    for a, b in zip(strict.design_objects, lenient.design_objects):
        assert (a.id, a.display_name, a.about, a.metadata, a.references) == (
            b.id, b.display_name, b.about, b.metadata, b.references)


def test_files_that_cannot_be_read(tmp_path):
    with pytest.raises(FileNotFoundError):
        dd.read(tmp_path / "missing.json")
    with pytest.raises(OSError):
        dd.read(str(tmp_path))
    with pytest.raises(ValueError):
        dd.read("a\0b")
    (tmp_path / "é.json").write_bytes(b"{}")
    with pytest.raises(dd.FormatError):
        dd.read(os.fsencode(tmp_path / "é.json"))
    with pytest.raises(TypeError):
        dd.read_bytes("not bytes")  # type: ignore[arg-type]


def test_a_view_keeps_its_document_alive(write):
    d, _ = build(TEXTS)
    data = write(d)

    def first_object():
        return dd.read_bytes(data).design_graphs[0].design_objects[0]

    obj = first_object()
    gc.collect()
    assert obj.display_name == "Bracket"
    assert obj.references[1].type == "uses"


@pytest.mark.skipif(importlib.util.find_spec("networkx") is None, reason="networkx is not installed")
def test_to_networkx(write):
    d, _ = build(TEXTS)
    view = dd.read_bytes(write(d))
    graph = view.to_networkx()
    oa, ob = view.design_graphs[0].design_objects
    oc = view.design_graphs[1].design_objects[0]
    assert graph.nodes[oa.id]["display_name"] == "Bracket"
    assert sorted(graph.edges(oa.id, keys=True)) == sorted(
        [(oa.id, ob.id, "x-ref"), (oa.id, ob.id, "uses"), (oa.id, oc.id, "uses")])
    assert graph.edges[oa.id, ob.id, "uses"]["metadata"] == [("quantity", "4"), (TEXTS[6], "5")]
    assert oc.id + 1 in graph  # the target in no graph, as a bare node


def test_a_path_like_source(write, tmp_path):
    d, _ = build(TEXTS)
    path = tmp_path / "p.json"
    path.write_bytes(write(d))
    assert dd.read(pathlib.PurePath(path)).name == TEXTS[1]


def readme_block(marker):
    """The README's python block that begins with `marker`."""
    readme = pathlib.Path(__file__).resolve().parent.parent.parent / "README.md"
    lines = readme.read_text(encoding="utf-8").splitlines()
    start = lines.index(marker)
    assert lines[start - 1] == "```python"
    return "\n".join(lines[start:lines.index("```", start)]) + "\n"


def test_the_readme_reader_lists_what_the_readme_program_wrote(tmp_path):
    from test_document import readme_program

    (tmp_path / "write.py").write_text(readme_program("python"), encoding="utf-8")
    (tmp_path / "read.py").write_text(readme_block("# Lists a design description document: each object and what "
                                                   "it refers to."), encoding="utf-8")
    subprocess.run([sys.executable, "write.py", "a.json"], cwd=tmp_path, check=True)
    listed = subprocess.run([sys.executable, "read.py", "a.json"], cwd=tmp_path, check=True, capture_output=True)
    assert listed.stdout == b"1 Bracket\n  x-ref -> 2\n2 Bolt M8\n"
    data = (tmp_path / "a.json").read_bytes()
    (tmp_path / "broken.json").write_bytes(data.replace(b'"version":3', b'"version":"3"'))
    refused = subprocess.run([sys.executable, "read.py", "broken.json"], cwd=tmp_path, capture_output=True)
    assert refused.returncode == 1
    assert b"/designDescription/designGraphs/0/designObjects/0/version: should be an integer" in refused.stderr
