"""Reading a document back: views over the library's loader.

The loader checks a document by the rules of ``designdescription check`` and
keeps an index of it in memory of its own; the views read from that index,
each value when it is asked for. Every view keeps its document alive.
Texts are ``str``; bytes that are not UTF-8 come back as surrogate escapes,
as ``os.fsdecode`` gives them, so that they can be written again unchanged.
"""

import os as _os
from typing import TYPE_CHECKING, Iterator, List, NamedTuple, Optional, Sequence, Tuple, Union, overload

from ._dd import ffi as _ffi
from ._dd import lib as _lib

if TYPE_CHECKING:  # pragma: no cover
    import networkx

__all__ = [
    "DocumentView",
    "FormatError",
    "GraphView",
    "Note",
    "ObjectView",
    "Reference",
    "Relationship",
    "read",
    "read_bytes",
]

_unpack = _ffi.unpack
_NOT_FOUND = int(_ffi.cast("size_t", -1))
_document_text = _lib.ddpy_document_text
_graph_text = _lib.ddpy_graph_text
_object_text = _lib.ddpy_object_text
_object_info = _lib.ddpy_object_info
_metadata = _lib.ddpy_metadata
_reference = _lib.ddpy_reference_info
_reference_ids = _lib.ddpy_reference_ids
_relationship = _lib.ddpy_relationship_info
_relationship_metadata = _lib.ddpy_relationship_metadata
_find = _lib.ddpy_find
_graph_find = _lib.ddpy_graph_find

Source = Union[str, bytes, "_os.PathLike[str]", "_os.PathLike[bytes]"]


class FormatError(ValueError):
    """The bytes are not a document as the library writes it. The first
    finding, as ``designdescription check`` reports it: ``pointer`` (a JSON
    Pointer, "" for the whole document), ``offset`` (the byte, from 0),
    ``line`` and ``column`` (in characters, from 1) and ``reason``."""

    def __init__(self, message: str, pointer: str, reason: str, offset: int, line: int, column: int) -> None:
        super().__init__(message)
        self.pointer = pointer
        self.reason = reason
        self.offset = offset
        self.line = line
        self.column = column


def _decode(data: bytes) -> str:
    return data.decode("utf-8", "surrogateescape")


def _text(t: object) -> str:
    return _unpack(t.data, t.size).decode("utf-8", "surrogateescape")  # type: ignore[attr-defined]


def _c_text(pointer: object) -> str:
    return _decode(_ffi.string(pointer))


class Note(NamedTuple):
    """A note of the checker's on a loaded document: an id that names no
    object, or a text that is not UTF-8."""

    pointer: str
    reason: str
    offset: int
    line: int
    column: int


class Relationship(NamedTuple):
    """A relationship of a reference: its target's id and its metadata."""

    id: int
    metadata: List[Tuple[str, str]]


class Reference(NamedTuple):
    """A reference entry: its type, its targets' ids in order (repeats
    kept) and its relationships."""

    type: str
    ids: List[int]
    relationships: List[Relationship]


class _Document:
    """The loaded document's handle, which closes it when the last view
    that holds it goes."""

    __slots__ = ("handle", "__weakref__")

    def __init__(self, handle: object) -> None:
        self.handle = _ffi.gc(handle, _lib.dd_document_close)


class ObjectView:
    """A design object of a loaded document."""

    __slots__ = ("_doc", "_handle", "_index")

    def __init__(self, document: "_Document", index: int) -> None:
        self._doc = document
        self._handle = document.handle
        self._index = index

    def __eq__(self, other: object) -> bool:
        return isinstance(other, ObjectView) and other._doc is self._doc and other._index == self._index

    def __hash__(self) -> int:
        return hash((id(self._doc), self._index))

    def __repr__(self) -> str:
        return "<ObjectView id=%d %r>" % (self.id, self.display_name)

    @property
    def id(self) -> int:
        """The object's "id"."""
        return int(_object_info(self._handle, self._index).id)

    @property
    def version(self) -> int:
        """The object's "version"."""
        return int(_object_info(self._handle, self._index).version)

    @property
    def about(self) -> str:
        return _text(_object_text(self._handle, self._index, 0))

    @property
    def relative_path(self) -> str:
        return _text(_object_text(self._handle, self._index, 1))

    @property
    def display_name(self) -> str:
        return _text(_object_text(self._handle, self._index, 2))

    @property
    def content_type(self) -> str:
        return _text(_object_text(self._handle, self._index, 3))

    @property
    def graph(self) -> "GraphView":
        """The graph that holds the object."""
        return GraphView(self._doc, int(_object_info(self._handle, self._index).graph))

    @property
    def metadata(self) -> List[Tuple[str, str]]:
        """The "metadata" pairs in order; a key given twice stands twice."""
        handle, index = self._handle, self._index
        pairs = []
        for i in range(_object_info(handle, index).metadata):
            p = _metadata(handle, index, i)
            pairs.append((_decode(_unpack(p.key, p.key_size)), _decode(_unpack(p.value, p.value_size))))
        return pairs

    @property
    def references(self) -> List[Reference]:
        """The reference entries, one per type, in order."""
        handle, index = self._handle, self._index
        entries = []
        for e in range(_object_info(handle, index).references):
            entries.append(_read_reference(handle, index, e))
        return entries

    def targets(self, type: Optional[str] = None) -> List["ObjectView"]:
        """The objects that the references (of ``type``, or of any type)
        name, where the document holds them, in order."""
        found = []
        document, handle = self._doc, self._handle
        for reference in self.references:
            if type is not None and reference.type != type:
                continue
            for target in reference.ids:
                at = _find(handle, target)
                if at != _NOT_FOUND:
                    found.append(ObjectView(document, at))
        return found

    def referenced_by(self, type: Optional[str] = None) -> List["ObjectView"]:
        """The objects whose references (of ``type``, or of any type) name
        this one, in the order of the file. The first call indexes the whole
        document once."""
        handle = self._handle
        count = _ffi.new("size_t *")
        capacity = 16
        while True:
            pairs = _ffi.new("size_t[]", 2 * capacity)
            status = _lib.ddpy_referrers(handle, self._index, pairs, capacity, count)
            if status:
                raise MemoryError(_c_text(_lib.dd_last_error_message()))
            if count[0] <= capacity:
                break
            capacity = count[0]
        found: List[ObjectView] = []
        for i in range(count[0]):
            source, entry = pairs[2 * i], pairs[2 * i + 1]
            if type is not None and _text_of_reference(handle, source, entry) != type:
                continue
            if found and found[-1]._index == source:
                continue
            found.append(ObjectView(self._doc, source))
        return found


def _text_of_reference(handle: object, object_index: int, entry: int) -> str:
    r = _reference(handle, object_index, entry)
    return _decode(_unpack(r.type, r.type_size))


def _read_reference(handle: object, object_index: int, entry: int) -> Reference:
    r = _reference(handle, object_index, entry)
    count = r.ids
    if count == 1:
        one = _ffi.new("int32_t[1]")
        _reference_ids(handle, object_index, entry, one, 1)
        ids = [one[0]]
    else:
        buffer = _ffi.new("int32_t[]", count)
        _reference_ids(handle, object_index, entry, buffer, count)
        ids = _unpack(buffer, count)
    relationships = []
    for k in range(r.relationships):
        rel = _relationship(handle, object_index, entry, k)
        pairs = []
        for i in range(rel.metadata):
            p = _relationship_metadata(handle, object_index, entry, k, i)
            pairs.append((_decode(_unpack(p.key, p.key_size)), _decode(_unpack(p.value, p.value_size))))
        relationships.append(Relationship(rel.id, pairs))
    return Reference(_decode(_unpack(r.type, r.type_size)), ids, relationships)


class _Objects(Sequence[ObjectView]):
    """A run of the document's objects, as a sequence."""

    __slots__ = ("_doc", "_first", "_count")

    def __init__(self, document: "_Document", first: int, count: int) -> None:
        self._doc = document
        self._first = first
        self._count = count

    def __len__(self) -> int:
        return self._count

    @overload
    def __getitem__(self, i: int) -> ObjectView: ...

    @overload
    def __getitem__(self, i: slice) -> List[ObjectView]: ...

    def __getitem__(self, i: Union[int, slice]) -> Union[ObjectView, List[ObjectView]]:
        if isinstance(i, slice):
            return [self[k] for k in range(*i.indices(self._count))]
        if i < 0:
            i += self._count
        if not 0 <= i < self._count:
            raise IndexError("object index out of range")
        return ObjectView(self._doc, self._first + i)

    def __iter__(self) -> Iterator[ObjectView]:
        document = self._doc
        for i in range(self._first, self._first + self._count):
            yield ObjectView(document, i)


class GraphView:
    """A design graph of a loaded document."""

    __slots__ = ("_doc", "_index")

    def __init__(self, document: "_Document", index: int) -> None:
        self._doc = document
        self._index = index

    def __eq__(self, other: object) -> bool:
        return isinstance(other, GraphView) and other._doc is self._doc and other._index == self._index

    def __hash__(self) -> int:
        return hash((id(self._doc), self._index))

    @property
    def creation_date(self) -> str:
        return _text(_graph_text(self._doc.handle, self._index, 0))

    @property
    def creating_service(self) -> str:
        return _text(_graph_text(self._doc.handle, self._index, 1))

    @property
    def root_ids(self) -> List[int]:
        """The ids of "rootIds", in order; they may name no object."""
        handle = self._doc.handle
        count = _lib.ddpy_root_count(handle, self._index)
        buffer = _ffi.new("int32_t[]", count)
        _lib.ddpy_roots(handle, self._index, buffer, count)
        return list(_unpack(buffer, count)) if count else []

    @property
    def design_objects(self) -> Sequence[ObjectView]:
        """The graph's objects, in order."""
        r = _lib.ddpy_graph_objects(self._doc.handle, self._index)
        return _Objects(self._doc, r.first, r.count)

    def object(self, id: int) -> ObjectView:
        """The graph's object of that id; KeyError when it has none."""
        found = _graph_find(self._doc.handle, self._index, _id(id))
        if found == _NOT_FOUND:
            raise KeyError(id)
        return ObjectView(self._doc, found)


def _id(value: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError("an id must be an int, not %s" % type(value).__name__)
    if not -0x80000000 <= value <= 0x7FFFFFFF:
        raise KeyError(value)
    return value


class DocumentView:
    """A document read back by :func:`read` or :func:`read_bytes`."""

    __slots__ = ("_doc",)

    def __init__(self, document: "_Document") -> None:
        self._doc = document

    @property
    def id(self) -> str:
        return _text(_document_text(self._doc.handle, 0))

    @property
    def name(self) -> str:
        return _text(_document_text(self._doc.handle, 1))

    @property
    def current_version(self) -> str:
        return _text(_document_text(self._doc.handle, 2))

    @property
    def design_graphs(self) -> List[GraphView]:
        return [GraphView(self._doc, g) for g in range(_lib.ddpy_graph_count(self._doc.handle))]

    @property
    def design_objects(self) -> Sequence[ObjectView]:
        """Every object of every graph, in the order of the file."""
        return _Objects(self._doc, 0, _lib.ddpy_object_count(self._doc.handle))

    def object(self, id: int) -> ObjectView:
        """The object of that id, in constant time; KeyError when the
        document has none (ids are the document's, one object each)."""
        found = _find(self._doc.handle, _id(id))
        if found == _NOT_FOUND:
            raise KeyError(id)
        return ObjectView(self._doc, found)

    @property
    def notes(self) -> List[Note]:
        """The checker's notes: ids that name no object, texts that are not
        UTF-8; at most 100 of a kind, the last saying how many more."""
        handle = self._doc.handle
        count = _ffi.new("size_t *")
        _lib.dd_document_note_count(handle, count)
        pointer = _ffi.new("const char **")
        reason = _ffi.new("const char **")
        numbers = _ffi.new("uint64_t[3]")
        notes = []
        for i in range(count[0]):
            _lib.dd_document_note(handle, i, pointer, reason, numbers, numbers + 1, numbers + 2)
            notes.append(Note(_c_text(pointer[0]), _c_text(reason[0]), numbers[0], numbers[1], numbers[2]))
        return notes

    def to_networkx(self) -> "networkx.MultiDiGraph":
        """The objects as nodes (keyed by id, with their texts and version)
        and the references as edges keyed by type, with each relationship's
        metadata; an edge to an id that no object has goes to a node of
        that id without attributes. Needs networkx."""
        import networkx

        graph = networkx.MultiDiGraph(id=self.id, name=self.name, current_version=self.current_version)
        for o in self.design_objects:
            graph.add_node(o.id, display_name=o.display_name, relative_path=o.relative_path, about=o.about,
                           content_type=o.content_type, version=o.version, metadata=o.metadata)
        for o in self.design_objects:
            for reference in o.references:
                metadata = {r.id: r.metadata for r in reference.relationships}
                for target in dict.fromkeys(reference.ids):
                    graph.add_edge(o.id, target, key=reference.type, type=reference.type,
                                   metadata=metadata.get(target, []))
        return graph


def _opened(status: int, document: object, name: object) -> DocumentView:
    if status == _lib.DD_OK:
        return DocumentView(_Document(document))
    message = _c_text(_lib.dd_last_error_message())
    if status == _lib.DD_E_FORMAT:
        raise FormatError(message, _c_text(_lib.dd_last_finding_pointer()), _c_text(_lib.dd_last_finding_reason()),
                          int(_lib.dd_last_finding_offset()), int(_lib.dd_last_finding_line()),
                          int(_lib.dd_last_finding_column()))
    if status == _lib.DD_E_READ:
        code = _lib.dd_last_os_error()
        if code:
            raise OSError(code, _os.strerror(code), name)
        raise OSError(None, message, name)
    if status == _lib.DD_E_NOMEM:
        raise MemoryError(message)
    if status == _lib.DD_E_ARGUMENT:
        raise ValueError(message)
    raise RuntimeError(message)


def _flags(lenient: bool) -> int:
    return int(_lib.DD_OPEN_LENIENT) if lenient else 0


def read(source: Source, *, lenient: bool = False) -> DocumentView:
    """Reads and checks the document in the file at ``source`` (a ``str``,
    ``bytes`` or ``os.PathLike``). ``lenient`` takes documents that another
    tool reformatted: whitespace, members in another order, other escapes.
    Raises FormatError when it is no document, FileNotFoundError (an
    OSError) when the file is missing, OSError when it cannot be read."""
    name = _os.fspath(source)
    encoded = _os.fsencode(name)
    if b"\0" in encoded:
        raise ValueError("the path contains a NUL character: %r" % (name,))
    out = _ffi.new("dd_document **")
    status = _lib.dd_document_open(encoded, _flags(lenient), out)
    return _opened(status, out[0], name)


def read_bytes(data: Union[bytes, bytearray, memoryview], *, lenient: bool = False) -> DocumentView:
    """Reads and checks a document from bytes in memory, which are copied."""
    view = memoryview(data).cast("B") if not isinstance(data, bytes) else data
    buffer = _ffi.from_buffer(view)
    out = _ffi.new("dd_document **")
    status = _lib.dd_document_open_memory(buffer, len(buffer), _flags(lenient), out)
    return _opened(status, out[0], None)
