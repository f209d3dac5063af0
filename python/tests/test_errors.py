import errno
import os
import subprocess
import sys
import textwrap

import pytest

import designdescription as dd

# Calls on the scene (conftest.py) with an argument of the wrong type.
WRONG_TYPES = {
    "text an int": lambda s: s.o.about(5),
    "text bytes": lambda s: s.o.display_name(b"Bracket"),
    "text None": lambda s: s.d.id(None),
    "metadata value an int": lambda s: s.o.metadata("quantity", 4),
    "reference type bytes": lambda s: s.o.reference(s.u, type=b"assembly"),
    "relationship key None": lambda s: s.o.add_reference_metadata(s.t, None, "v"),
    "target a graph": lambda s: s.o.reference(s.g),
    "target None": lambda s: s.o.reference(None),
    "relationship target a str": lambda s: s.o.add_reference_metadata("t", "k", "v"),
    "graph's object a graph": lambda s: s.g.design_object(dd.DesignGraph()),
    "root an int": lambda s: s.g.root_design_object(1),
    "description's graph an object": lambda s: s.d.design_graph(dd.DesignObject()),
    "version a str": lambda s: s.o.version("3"),
    "version a float": lambda s: s.o.version(3.0),
    "version a bool": lambda s: s.o.version(True),
    "path an int": lambda s: s.d.to_json(3),
    "path None": lambda s: s.d.to_json(None),
}

# Calls that C would take wrongly (a text cut short at its NUL, a version
# wrapped) or that the library refuses as a bad argument.
BAD_VALUES = {
    "NUL in an id": lambda s: s.d.id("design\0-42"),
    "NUL in a creating service": lambda s: s.g.creating_service("\0"),
    "NUL in about": lambda s: s.o.about("ab\0cd"),
    "NUL in a metadata key": lambda s: s.o.metadata("mat\0erial", "steel"),
    "NUL in a metadata value": lambda s: s.o.metadata("material", "steel\0"),
    "NUL in a reference type": lambda s: s.o.reference(s.u, type="assem\0bly"),
    "NUL in a relationship value": lambda s: s.o.add_reference_metadata(s.t, "k", "v\0w"),
    # One that no byte was escaped to; "\udcff" is the byte 0xFF, as read.
    "lone surrogate in a text": lambda s: s.o.display_name("\ud800"),
    "version below 0": lambda s: s.o.version(-1),
    "version above 32 bits": lambda s: s.o.version(2**32),
}

# Calls the library refuses as misuse, and the function its message names.
MISUSE = {
    "graph attached twice": (lambda s: s.d.design_graph(s.g), "dd_description_add_design_graph"),
    "graph moved to another description": (
        lambda s: dd.DesignDescription().design_graph(s.g),
        "dd_description_add_design_graph",
    ),
    "object put in twice": (lambda s: s.g.design_object(s.o), "dd_graph_add_design_object"),
    "object moved to another graph": (
        lambda s: dd.DesignGraph().design_object(s.o),
        "dd_graph_add_design_object",
    ),
    "relationship of an unreferenced target": (
        lambda s: s.o.add_reference_metadata(s.u, "k", "v"),
        "dd_object_add_reference_metadata",
    ),
    "relationship under a type the target is not referenced by": (
        lambda s: s.o.add_reference_metadata(s.t, "k", "v", type="assembly"),
        "dd_object_add_reference_metadata_of_type",
    ),
    "relationship under the default type of a target of another": (
        lambda s: s.o.add_reference_metadata(s.n, "k", "v"),
        "dd_object_add_reference_metadata",
    ),
}

CASES = (
    [pytest.param(call, TypeError, None, id="type: " + name) for name, call in WRONG_TYPES.items()]
    + [pytest.param(call, ValueError, None, id="value: " + name) for name, call in BAD_VALUES.items()]
    + [pytest.param(call, dd.MisuseError, function, id="misuse: " + name) for name, (call, function) in MISUSE.items()]
)


@pytest.mark.parametrize("call, exception, function", CASES)
def test_refused_calls_raise_and_change_nothing(scene, write, call, exception, function):
    before = write(scene.d)
    with pytest.raises(exception) as raised:
        call(scene)
    if function is not None:
        assert str(raised.value).startswith(function + ": ")
    assert write(scene.d) == before


def test_misuse_is_a_value_error():
    assert issubclass(dd.MisuseError, ValueError)


def _regular_file(folder):
    (folder / "file").write_text("")
    return folder / "file" / "doc.json"


# (the path, the errno, the OSError subclass Python picks for it)
UNWRITABLE = {
    "missing folder": (lambda folder: folder / "missing" / "doc.json", errno.ENOENT, FileNotFoundError),
    "missing folder, bytes": (lambda folder: os.fsencode(folder / "missing" / "doc.json"), errno.ENOENT,
                              FileNotFoundError),
    "below a regular file": (_regular_file, errno.ENOTDIR, NotADirectoryError),
    "a folder": (lambda folder: folder, errno.EISDIR, IsADirectoryError),
    "empty": (lambda folder: "", errno.ENOENT, FileNotFoundError),
}


@pytest.mark.parametrize("path, code, subclass", UNWRITABLE.values(), ids=UNWRITABLE.keys())
def test_unwritable_paths_raise_os_error(scene, tmp_path, path, code, subclass):
    given = path(tmp_path)
    with pytest.raises(OSError) as raised:
        scene.d.to_json(given)
    assert type(raised.value) is subclass
    assert raised.value.errno == code
    assert raised.value.strerror == os.strerror(code)
    assert raised.value.filename == os.fspath(given)


# (the path within the folder, the start of the message)
NOT_UTF8 = {
    "bytes": (b"\xff.json", "dd_description_to_json: the path is not UTF-8"),
    "surrogate-escaped str": (os.fsdecode(b"\xff.json"), "the path is not valid UTF-8"),
    "NUL in a str": ("a\0b.json", "the path contains a NUL character"),
    "NUL in bytes": (b"a\0b.json", "the path contains a NUL character"),
}


@pytest.mark.parametrize("name, message", NOT_UTF8.values(), ids=NOT_UTF8.keys())
def test_paths_refused_before_writing(scene, tmp_path, name, message):
    folder = os.fsencode(tmp_path) if isinstance(name, bytes) else str(tmp_path)
    with pytest.raises(ValueError) as raised:
        scene.d.to_json(os.path.join(folder, name))
    assert type(raised.value) is ValueError
    assert str(raised.value).startswith(message)
    assert os.listdir(tmp_path) == []


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="limits the address space through /proc")
def test_memory_running_out_raises_memory_error():
    # In a process of its own, whose address space leaves room for the
    # encoded text but not for the library's copy of it.
    program = textwrap.dedent(
        """
        import json, resource, tempfile
        import designdescription as dd

        size = 256 << 20
        text = "x" * size
        obj = dd.DesignObject()
        description = dd.DesignDescription().design_graph(dd.DesignGraph().design_object(obj))
        with open("/proc/self/statm") as statm:
            used = int(statm.read().split()[0]) * resource.getpagesize()
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        resource.setrlimit(resource.RLIMIT_AS, (used + size + size // 2, hard))
        try:
            obj.about(text)
        except MemoryError as error:
            print(error)
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
        obj.display_name("still usable")
        with tempfile.TemporaryDirectory() as folder:
            description.to_json(folder + "/doc.json")
            with open(folder + "/doc.json", encoding="utf-8") as file:
                written = json.load(file)["designDescription"]["designGraphs"][0]["designObjects"][0]
        print(repr(written["about"]), written["displayName"])
        """
    )
    result = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, check=True)
    assert result.stdout.splitlines() == ["dd_object_set_about: out of memory", "'' still usable"]
