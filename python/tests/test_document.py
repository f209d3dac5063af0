import os
import pathlib
import shutil
import subprocess
import sys

import pytest

import designdescription as dd
from conftest import design_objects, ids_by_path, mask_date

HERE = pathlib.Path(__file__).resolve().parent
README = HERE.parent.parent / "README.md"


def readme_program(language):
    """The README's first block of `language`: its host program."""
    lines = README.read_text(encoding="utf-8").splitlines()
    start = lines.index("```" + language) + 1
    end = lines.index("```", start)
    return "\n".join(lines[start:end]) + "\n"


def folders(variable):
    return [folder for folder in os.environ.get(variable, "").split(os.pathsep) if folder]


@pytest.fixture(scope="session")
def cpp_readme_host(tmp_path_factory):
    """The README's C++ program, built against the library the package
    uses (the folders setup.py was given, else the system's)."""
    compiler = os.environ.get("CXX", "c++")
    if shutil.which(compiler) is None:
        pytest.skip("no C++ compiler (%s) to build the C++ host with" % compiler)
    folder = tmp_path_factory.mktemp("cpp-host")
    source = folder / "readme_host.cpp"
    source.write_text(readme_program("cpp"), encoding="utf-8")
    program = folder / "readme_host"
    command = [compiler, "-std=c++17", str(source), "-o", str(program)]
    command += ["-I" + folder for folder in folders("DESIGNDESCRIPTION_INCLUDE_DIR")]
    for folder in folders("DESIGNDESCRIPTION_LIBRARY_DIR"):
        command += ["-L" + folder, "-Wl,-rpath," + folder]
    subprocess.run(command + ["-lDesignDescription", "-lVexoCore"], check=True)
    return program


def test_readme_program_writes_what_the_cpp_classes_write(cpp_readme_host, tmp_path):
    # Both in fresh processes, so that both draw the ids 1 and 2.
    subprocess.run([str(cpp_readme_host), "cpp.json"], cwd=tmp_path, check=True)
    (tmp_path / "readme_host.py").write_text(readme_program("python"), encoding="utf-8")
    subprocess.run([sys.executable, "readme_host.py", "python.json"], cwd=tmp_path, check=True)
    cpp = (tmp_path / "cpp.json").read_bytes()
    python = (tmp_path / "python.json").read_bytes()
    assert len(python) == 668
    assert mask_date(python) == mask_date(cpp)


D = ("designDescription",)
G = D + ("designGraphs", 0)
O = G + ("designObjects", 0)

# (call on a description d, its graph g and g's object o, all attached
# first; the member it sets; the value expected there)
SETTERS = {
    "id": (lambda d, g, o: d.id("design-42"), D + ("id",), "design-42"),
    "name": (lambda d, g, o: d.name("Bracket assembly"), D + ("name",), "Bracket assembly"),
    "current version": (lambda d, g, o: d.current_version("7"), D + ("currentVersion",), "7"),
    "creating service": (lambda d, g, o: g.creating_service("modeler"), G + ("creatingService",), "modeler"),
    "about": (lambda d, g, o: o.about("the part"), O + ("about",), "the part"),
    "relative path": (lambda d, g, o: o.relative_path("parts/a.step"), O + ("relativePath",), "parts/a.step"),
    "display name": (lambda d, g, o: o.display_name("Bracket"), O + ("displayName",), "Bracket"),
    "content type": (lambda d, g, o: o.content_type("model/step"), O + ("contentType",), "model/step"),
    "last call wins": (lambda d, g, o: o.about("first").about("second"), O + ("about",), "second"),
    "version 0 after another": (lambda d, g, o: o.version(9).version(0), O + ("version",), 0),
    "largest version": (lambda d, g, o: o.version(4294967295), O + ("version",), 4294967295),
    "version as an index": (lambda d, g, o: o.version(IndexOnly(12)), O + ("version",), 12),
    "metadata in call order": (
        lambda d, g, o: o.metadata("material", "steel").metadata("finish", "raw"),
        O + ("metadata",),
        [("material", "steel"), ("finish", "raw")],
    ),
    "text beyond ASCII": (lambda d, g, o: o.display_name("Zylinderschraube Ø8 – ✓ 𝔛"), O + ("displayName",),
                          "Zylinderschraube Ø8 – ✓ 𝔛"),
    "text to escape": (lambda d, g, o: o.about('say "hi"\\\n\t\x01'), O + ("about",), 'say "hi"\\\n\t\x01'),
    "str subclass": (lambda d, g, o: d.name(Text("subclassed")), D + ("name",), "subclassed"),
}


class IndexOnly:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Text(str):
    pass


@pytest.mark.parametrize("call, member, expected", SETTERS.values(), ids=SETTERS.keys())
def test_setters_reach_their_member(parse, call, member, expected):
    d, g, o = dd.DesignDescription(), dd.DesignGraph(), dd.DesignObject()
    d.design_graph(g.design_object(o))
    call(d, g, o)
    value = parse(d)
    for step in member:
        value = value[step]
    if isinstance(value, dict):
        value = list(value.items())
    assert value == expected


def test_references_roots_and_ids(parse):
    a, b, c = (dd.DesignObject().relative_path(name) for name in "abc")
    a.reference(b).reference(c, type="assembly").reference(b)
    a.add_reference_metadata(b, "quantity", "4").add_reference_metadata(c, "angle", "90", type="assembly")
    a.reference(c, type="x-ref")
    graph = dd.DesignGraph().design_object(a).design_object(b).design_object(c)
    graph.root_design_object(c).root_design_object(a).root_design_object(c)
    document = parse(dd.DesignDescription().design_graph(graph))

    ids = ids_by_path(document)
    # Ids follow the order of creation.
    assert [ids["b"], ids["c"]] == [ids["a"] + 1, ids["a"] + 2]
    assert [o["relativePath"] for o in design_objects(document)] == ["a", "b", "c"]
    assert document["designDescription"]["designGraphs"][0]["rootIds"] == [ids["c"], ids["a"], ids["c"]]
    # One entry a type, in the order of each type's first reference; a
    # type named "x-ref" is the default one.
    assert design_objects(document)[0]["references"] == [
        {
            "type": "x-ref",
            "ids": [ids["b"], ids["b"], ids["c"]],
            "relationships": [{"id": ids["b"], "metadata": {"quantity": "4"}}],
        },
        {
            "type": "assembly",
            "ids": [ids["c"]],
            "relationships": [{"id": ids["c"], "metadata": {"angle": "90"}}],
        },
    ]


def _object():
    return dd.DesignObject()


def _referencing():
    target = dd.DesignObject()
    return dd.DesignObject().reference(target), target


# (what to make, the call on it) for every method: each returns its object.
CHAINED = {
    "about": (_object, lambda o, p: o.about("a")),
    "relative_path": (_object, lambda o, p: o.relative_path("a")),
    "display_name": (_object, lambda o, p: o.display_name("a")),
    "content_type": (_object, lambda o, p: o.content_type("a")),
    "metadata": (_object, lambda o, p: o.metadata("k", "v")),
    "version": (_object, lambda o, p: o.version(1)),
    "reference": (_object, lambda o, p: o.reference(dd.DesignObject())),
    "reference of a type": (_object, lambda o, p: o.reference(dd.DesignObject(), type="assembly")),
    "add_reference_metadata": (_referencing, lambda ot, p: ot[0].add_reference_metadata(ot[1], "k", "v")),
    "add_reference_metadata of a type": (
        lambda: (lambda t: (dd.DesignObject().reference(t, type="assembly"), t))(dd.DesignObject()),
        lambda ot, p: ot[0].add_reference_metadata(ot[1], "k", "v", type="assembly"),
    ),
    "creating_service": (dd.DesignGraph, lambda g, p: g.creating_service("s")),
    "design_object": (dd.DesignGraph, lambda g, p: g.design_object(dd.DesignObject())),
    "root_design_object": (dd.DesignGraph, lambda g, p: g.root_design_object(dd.DesignObject())),
    "id": (dd.DesignDescription, lambda d, p: d.id("a")),
    "name": (dd.DesignDescription, lambda d, p: d.name("a")),
    "current_version": (dd.DesignDescription, lambda d, p: d.current_version("2")),
    "design_graph": (dd.DesignDescription, lambda d, p: d.design_graph(dd.DesignGraph())),
    "to_json": (dd.DesignDescription, lambda d, p: d.to_json(p)),
}


@pytest.mark.parametrize("make, call", CHAINED.values(), ids=CHAINED.keys())
def test_every_method_returns_its_object(tmp_path, make, call):
    made = make()
    receiver = made[0] if isinstance(made, tuple) else made
    assert call(made, tmp_path / "chained.json") is receiver


class PathLike:
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


# (the path as given, relative to the folder; the name the file gets)
PATHS = {
    "str": (lambda folder: str(folder / "doc.json"), "doc.json"),
    "pathlib": (lambda folder: folder / "doc.json", "doc.json"),
    "PathLike of str": (lambda folder: PathLike(str(folder / "doc.json")), "doc.json"),
    "bytes": (lambda folder: os.fsencode(folder / "doc.json"), "doc.json"),
    "PathLike of bytes": (lambda folder: PathLike(os.fsencode(folder / "doc.json")), "doc.json"),
    "beyond ASCII": (lambda folder: folder / "Baugruppe Ø8 ✓.json", "Baugruppe Ø8 ✓.json"),
    "UTF-8 bytes": (lambda folder: os.fsencode(folder) + "/Ø8.json".encode(), "Ø8.json"),
}


@pytest.mark.parametrize("path, name", PATHS.values(), ids=PATHS.keys())
def test_paths(tmp_path, write, path, name):
    description = dd.DesignDescription().id("paths").design_graph(dd.DesignGraph())
    expected = write(description)
    folder = tmp_path / "out"
    folder.mkdir()
    description.to_json(path(folder))
    assert os.listdir(folder) == [name]
    assert (folder / name).read_bytes() == expected
