"""Describe a design and write it as one JSON document.

Python classes over libDesignDescription's C interface: a description holds
design graphs, a graph holds design objects and lists some of them as its
roots, and a design object carries texts, a version, metadata and typed
references. The file written is byte for byte what the library's C++
classes write for the same calls.

Every setter returns its object, for chaining::

    bolt = DesignObject().relative_path("parts/bolt.step")
    bracket = DesignObject().relative_path("parts/bracket.step").version(3)
    bracket.reference(bolt).add_reference_metadata(bolt, "quantity", "4")
    graph = DesignGraph().design_object(bracket).design_object(bolt)
    graph.root_design_object(bracket)
    DesignDescription().id("design-42").design_graph(graph).to_json("a.json")

Ownership: attaching moves a graph into its description and an object into
its graph; the description owns the tree. The Python objects are handles:
dropping one never takes its node out of the document, and a child does not
keep its parent alive. Once a description is collected, or a graph that was
never attached, the handles of what was in it raise MisuseError on any
change (an object may still be named as a target or root: only its id is
read).

Reading a document back: read(path) and read_bytes(data) check it by the
rules of `designdescription check` and return a DocumentView, whose graphs
and objects are views that keep the document alive::

    document = read("design.json")
    for graph in document.design_graphs:
        for obj in graph.design_objects:
            print(obj.id, obj.display_name, [t.id for t in obj.targets()])

Failures raise: TypeError for an argument of the wrong type, ValueError for
a text with a NUL character (C would end it there), a version outside
0..4294967295 or a path that is not UTF-8; MisuseError (a ValueError) for a
call the library refuses as misuse; OSError, with the system's errno and the
path, when the document cannot be written; MemoryError when memory runs
out. The handles of one description are used by one thread at a time.
"""

import os as _os
import threading as _threading
from operator import index as _index

from ._dd import ffi as _ffi
from ._dd import lib as _lib
from ._reading import (
    DocumentView,
    FormatError,
    GraphView,
    Note,
    ObjectView,
    Reference,
    Relationship,
    read,
    read_bytes,
)

__all__ = [
    "DesignDescription",
    "DesignGraph",
    "DesignObject",
    "DocumentView",
    "FormatError",
    "GraphView",
    "InternalError",
    "MisuseError",
    "Note",
    "ObjectView",
    "Reference",
    "Relationship",
    "library_version",
    "read",
    "read_bytes",
]

__version__ = "0.1.3"


class MisuseError(ValueError):
    """A call the library refuses and the C++ classes silently ignore:
    attaching what is attached already, metadata for a target that is not
    referenced under that type, or a change to a handle whose description
    (or never attached graph) was collected. Nothing was changed."""


class InternalError(RuntimeError):
    """An unexpected failure inside the library."""


def library_version():
    """The version of the loaded libDesignDescription, such as "0.1.3"."""
    return _ffi.string(_lib.dd_version()).decode("ascii")


_OK = _lib.DD_OK
_E_NOMEM = _lib.DD_E_NOMEM
_E_ARGUMENT = _lib.DD_E_ARGUMENT
_E_MISUSE = _lib.DD_E_MISUSE
_E_WRITE = _lib.DD_E_WRITE
_VERSION_MAX = 0xFFFFFFFF

_NULL = _ffi.NULL
_gc = _ffi.gc
_string = _ffi.string
_last_error_message = _lib.dd_last_error_message
_last_os_error = _lib.dd_last_os_error
_strerror = _os.strerror
_fspath = _os.fspath

# The library's id counter is not synchronised, and the GIL is released
# around every call: creations take this lock, which also guards the shared
# out-parameter of the create functions.
_create_lock = _threading.Lock()
_new_description = _ffi.new("dd_description **")
_new_graph = _ffi.new("dd_graph **")
_new_object = _ffi.new("dd_object **")
_description_create = _lib.dd_description_create
_description_destroy = _lib.dd_description_destroy
_graph_create = _lib.dd_graph_create
_graph_destroy = _lib.dd_graph_destroy
_object_create = _lib.dd_object_create
_object_destroy = _lib.dd_object_destroy

_description_set_id = _lib.dd_description_set_id
_description_set_name = _lib.dd_description_set_name
_description_set_current_version = _lib.dd_description_set_current_version
_description_add_design_graph = _lib.dd_description_add_design_graph
_description_to_json = _lib.dd_description_to_json
_graph_set_creating_service = _lib.dd_graph_set_creating_service
_graph_add_design_object = _lib.dd_graph_add_design_object
_graph_add_root_design_object = _lib.dd_graph_add_root_design_object
_object_set_about = _lib.dd_object_set_about
_object_set_relative_path = _lib.dd_object_set_relative_path
_object_set_display_name = _lib.dd_object_set_display_name
_object_set_content_type = _lib.dd_object_set_content_type
_object_add_metadata = _lib.dd_object_add_metadata
_object_set_version = _lib.dd_object_set_version
_object_add_reference = _lib.dd_object_add_reference
_object_add_reference_of_type = _lib.dd_object_add_reference_of_type
_object_add_reference_metadata = _lib.dd_object_add_reference_metadata
_object_add_reference_metadata_of_type = _lib.dd_object_add_reference_metadata_of_type


def _raise(status, path=None):
    """Raises the exception for this thread's last failed call."""
    message = _string(_last_error_message()).decode("utf-8", "replace")
    if status == _E_WRITE:
        code = _last_os_error()
        if code:
            raise OSError(code, _strerror(code), path)
        raise OSError(None, message, path)
    if status == _E_NOMEM:
        raise MemoryError(message)
    if status == _E_MISUSE:
        raise MisuseError(message)
    if status == _E_ARGUMENT:
        raise ValueError(message)
    raise InternalError(message)


def _text(value):
    """A text as the C interface takes it: UTF-8 without NUL. Surrogate
    escapes, as a document read back gives its bytes that are not UTF-8,
    go out as those bytes again."""
    if value.__class__ is str:
        if "\0" not in value:
            try:
                return value.encode()
            except UnicodeEncodeError:
                return value.encode("utf-8", "surrogateescape")
    elif not isinstance(value, str):
        raise TypeError("a text must be a str, not %s" % type(value).__name__)
    elif "\0" not in value:
        return str.encode(value, "utf-8", "surrogateescape")
    raise ValueError("a text must not contain a NUL character: %r" % (value,))


def _path(path):
    """The path's UTF-8 bytes, and the path as OSError names it."""
    name = _fspath(path)
    if isinstance(name, str):
        if "\0" in name:
            raise ValueError("the path contains a NUL character: %r" % (name,))
        try:
            return name.encode(), name
        except UnicodeEncodeError:
            raise ValueError("the path is not valid UTF-8: %r" % (name,)) from None
    if b"\0" in name:
        raise ValueError("the path contains a NUL character: %r" % (name,))
    # Bytes go as they are; the library refuses those that are not UTF-8.
    return name, name


def _object_handle(value):
    if isinstance(value, DesignObject):
        return value._handle
    raise TypeError("expected a DesignObject, not %s" % type(value).__name__)


class DesignObject:
    """A design object: an id drawn at creation (1, 2, ... across the
    process, shared with the library's C++ classes), a version, texts,
    metadata and references to other objects."""

    __slots__ = ("_handle", "__weakref__")

    def __init__(self):
        with _create_lock:
            status = _object_create(_new_object)
            handle = _new_object[0]
        if status:
            _raise(status)
        self._handle = _gc(handle, _object_destroy)

    def about(self, text):
        """Sets "about"; the last call wins."""
        status = _object_set_about(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def relative_path(self, text):
        """Sets "relativePath"; the last call wins."""
        status = _object_set_relative_path(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def display_name(self, text):
        """Sets "displayName"; the last call wins."""
        status = _object_set_display_name(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def content_type(self, text):
        """Sets "contentType"; the last call wins."""
        status = _object_set_content_type(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def metadata(self, key, value):
        """Appends the pair to "metadata"; a key given twice stands twice."""
        status = _object_add_metadata(self._handle, _text(key), _text(value))
        if status:
            _raise(status)
        return self

    def version(self, version):
        """Sets "version", an int from 0 to 4294967295; the last call wins."""
        if version.__class__ is not int:
            if isinstance(version, bool):
                raise TypeError("a version must be an int, not bool")
            version = _index(version)
        if not 0 <= version <= _VERSION_MAX:
            raise ValueError("a version must be from 0 to 4294967295, not %d" % version)
        status = _object_set_version(self._handle, version)
        if status:
            _raise(status)
        return self

    def reference(self, target, type=None):
        """References target by its id, under the reference type given
        ("x-ref" unless given). Each type has one entry, whose ids keep call
        order, repeats included."""
        if type is None:
            status = _object_add_reference(self._handle, _object_handle(target))
        else:
            status = _object_add_reference_of_type(self._handle, _text(type), _object_handle(target))
        if status:
            _raise(status)
        return self

    def add_reference_metadata(self, target, key, value, type=None):
        """Adds key: value to target's relationship in the entry of type
        ("x-ref" unless given); MisuseError unless target is referenced
        under that type."""
        if type is None:
            status = _object_add_reference_metadata(self._handle, _object_handle(target), _text(key), _text(value))
        else:
            status = _object_add_reference_metadata_of_type(
                self._handle, _text(type), _object_handle(target), _text(key), _text(value)
            )
        if status:
            _raise(status)
        return self


class DesignGraph:
    """A design graph: dated at creation (local time), with a creating
    service, design objects and root ids."""

    __slots__ = ("_handle", "__weakref__")

    def __init__(self):
        with _create_lock:
            status = _graph_create(_new_graph)
            handle = _new_graph[0]
        if status:
            _raise(status)
        self._handle = _gc(handle, _graph_destroy)

    def creating_service(self, name):
        """Sets "creatingService"; the last call wins."""
        status = _graph_set_creating_service(self._handle, _text(name))
        if status:
            _raise(status)
        return self

    def design_object(self, design_object):
        """Moves the object to the end of "designObjects"; MisuseError if it
        is in a graph already."""
        status = _graph_add_design_object(self._handle, _object_handle(design_object))
        if status:
            _raise(status)
        return self

    def root_design_object(self, design_object):
        """Appends the object's id to "rootIds"; repeats are kept, and the
        object may be in any graph."""
        status = _graph_add_root_design_object(self._handle, _object_handle(design_object))
        if status:
            _raise(status)
        return self


class DesignDescription:
    """A design description: the root of one document, and what writes it."""

    __slots__ = ("_handle", "__weakref__")

    def __init__(self):
        with _create_lock:
            status = _description_create(_new_description)
            handle = _new_description[0]
        if status:
            _raise(status)
        self._handle = _gc(handle, _description_destroy)

    def id(self, text):
        """Sets "id"; the last call wins."""
        status = _description_set_id(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def name(self, text):
        """Sets "name"; the last call wins."""
        status = _description_set_name(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def current_version(self, text):
        """Sets "currentVersion" (a text); the last call wins."""
        status = _description_set_current_version(self._handle, _text(text))
        if status:
            _raise(status)
        return self

    def design_graph(self, graph):
        """Moves the graph, with its objects, to the end of "designGraphs";
        MisuseError if it is attached already."""
        if not isinstance(graph, DesignGraph):
            raise TypeError("expected a DesignGraph, not %s" % type(graph).__name__)
        status = _description_add_design_graph(self._handle, graph._handle)
        if status:
            _raise(status)
        return self

    def to_json(self, path):
        """Writes the document to path (str, bytes or os.PathLike), replacing
        any file there in one step once every byte is on disk. OSError, with
        errno and the path, if it cannot be written; the description is
        unchanged and may be written again."""
        encoded, name = _path(path)
        status = _description_to_json(self._handle, encoded)
        if status:
            _raise(status, name)
        return self
