import gc
import json
import resource
import sys
import weakref

import pytest

import designdescription as dd
from conftest import design_objects, ids_by_path


def test_handles_change_what_they_attached_and_may_be_dropped(parse):
    def build():
        description, graph = dd.DesignDescription(), dd.DesignGraph()
        bracket, bolt = dd.DesignObject(), dd.DesignObject()
        graph.design_object(bracket).design_object(bolt)
        description.design_graph(graph)
        # Attached, the handles go on changing the nodes in the description.
        graph.creating_service("modeler").root_design_object(bracket)
        bracket.relative_path("bracket").reference(bolt).add_reference_metadata(bolt, "quantity", "4")
        bolt.relative_path("bolt")
        return description, [weakref.ref(handle) for handle in (graph, bracket, bolt)]

    description, handles = build()
    gc.collect()
    assert [handle() for handle in handles] == [None, None, None]

    document = parse(description)
    ids = ids_by_path(document)
    graph = document["designDescription"]["designGraphs"][0]
    assert graph["creatingService"] == "modeler"
    assert graph["rootIds"] == [ids["bracket"]]
    assert [o["relativePath"] for o in design_objects(document)] == ["bracket", "bolt"]
    assert design_objects(document)[0]["references"][0]["relationships"] == [
        {"id": ids["bolt"], "metadata": {"quantity": "4"}}
    ]


@pytest.fixture
def orphans(write):
    """A graph and an object whose description was collected, and the id the
    object had in it."""
    description, graph, obj = dd.DesignDescription(), dd.DesignGraph(), dd.DesignObject().relative_path("orphan")
    description.design_graph(graph.design_object(obj))
    (written,) = design_objects(json.loads(write(description)))
    del description
    gc.collect()
    return graph, obj, written["id"]


# Every change to what a collected description held.
AFTER_DESCRIPTION = {
    "creating_service": lambda g, o: g.creating_service("modeler"),
    "design_object": lambda g, o: g.design_object(dd.DesignObject()),
    "root_design_object": lambda g, o: g.root_design_object(o),
    "about": lambda g, o: o.about("a"),
    "relative_path": lambda g, o: o.relative_path("a"),
    "display_name": lambda g, o: o.display_name("a"),
    "content_type": lambda g, o: o.content_type("a"),
    "metadata": lambda g, o: o.metadata("k", "v"),
    "version": lambda g, o: o.version(2),
    "reference": lambda g, o: o.reference(dd.DesignObject()),
    "reference of a type": lambda g, o: o.reference(dd.DesignObject(), type="t"),
}


@pytest.mark.parametrize("call", AFTER_DESCRIPTION.values(), ids=AFTER_DESCRIPTION.keys())
def test_handles_of_a_collected_description_raise_misuse(orphans, call):
    graph, obj, _ = orphans
    with pytest.raises(dd.MisuseError, match="document was freed"):
        call(graph, obj)


def test_object_of_a_collected_description_may_still_be_named(orphans, parse):
    # Naming an object as a target or root reads only its id.
    _, obj, orphan_id = orphans
    referrer = dd.DesignObject().relative_path("referrer").reference(obj)
    graph = dd.DesignGraph().design_object(referrer).root_design_object(obj)
    document = parse(dd.DesignDescription().design_graph(graph))
    assert document["designDescription"]["designGraphs"][0]["rootIds"] == [orphan_id]
    assert design_objects(document)[0]["references"] == [{"type": "x-ref", "ids": [orphan_id]}]


def test_objects_of_a_collected_unattached_graph_raise_misuse():
    graph, obj = dd.DesignGraph(), dd.DesignObject()
    graph.design_object(obj)
    del graph
    gc.collect()
    with pytest.raises(dd.MisuseError, match="document was freed"):
        obj.display_name("gone")


def _resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


SIZE = 16 << 20

# Documents holding a copy of a large text, each only through the Python
# objects made here.
HOLDERS = {
    "object": lambda text: dd.DesignObject().about(text),
    "unattached graph": lambda text: dd.DesignGraph().design_object(dd.DesignObject().about(text)),
    "description": lambda text: dd.DesignDescription().design_graph(
        dd.DesignGraph().design_object(dd.DesignObject().about(text))
    ),
}


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/statm")
@pytest.mark.parametrize("make", HOLDERS.values(), ids=HOLDERS.keys())
def test_collected_handles_free_their_nodes(make):
    text = "x" * SIZE
    make(text)
    gc.collect()
    start = _resident_bytes()
    for _ in range(16):
        make(text)
        gc.collect()
    # 16 copies kept would be 256 MiB.
    assert _resident_bytes() - start < 4 * SIZE
