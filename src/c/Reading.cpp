// The C interface of the loader: a dd_document is the loader's Document.

#include "LastError.h"

#include "../loader/Document.h"

#include <designdescription/dd.h>

#include <memory>
#include <new>
#include <string>

using velmarin::quillmesh::designdescription::detail::fail;
using velmarin::quillmesh::designdescription::detail::failWithFinding;
using velmarin::quillmesh::designdescription::detail::FindingPlace;
using velmarin::quillmesh::designdescription::detail::lastFinding;
namespace loader = velmarin::quillmesh::designdescription::loader;

namespace {

char const nullArgument[] = "an argument is null";
char const outOfRange[] = "an index is out of range";
char const noMemory[] = "out of memory";

// Undoes the cast made in opened(). The handle is the Document's own address, so only a pointer
// that came from there may be passed.
loader::Document const &of(dd_document const *document)
{
    return *reinterpret_cast<loader::Document const *>(document);
}

// Turns the outcome of a load into a status. On success the document leaves the unique_ptr and
// belongs to the caller until dd_document_close(); on failure `out` is not written and keeps the
// null that opening() put there.
dd_status opened(std::unique_ptr<loader::Document> document, loader::OpenFailure const &failure, dd_document **out,
                 char const *function) noexcept
{
    if (document) {
        *out = reinterpret_cast<dd_document *>(document.release());
        return DD_OK;
    }
    switch (failure.kind) {
    case loader::OpenFailure::Kind::unreadable:
        // A nonzero system error lets fail() append the system's own message; with zero there is
        // only the loader's text to report.
        if (failure.systemError != 0)
            return fail(DD_E_READ, function, "the file cannot be read", failure.systemError);
        return fail(DD_E_READ, function, failure.problem.c_str());
    case loader::OpenFailure::Kind::refused: {
        loader::Finding const &f = failure.finding;
        // The FindingPlace merely borrows the strings of `failure`, which is enough because
        // failWithFinding() copies them before it returns.
        return failWithFinding(DD_E_FORMAT, function,
                               FindingPlace{f.pointer.c_str(), f.reason.c_str(), f.offset, f.line, f.characterColumn});
    }
    case loader::OpenFailure::Kind::noMemory:
        break;
    }
    // Reached for noMemory, the one kind that leaves the switch by break instead of returning.
    return fail(DD_E_NOMEM, function, noMemory);
}

// Clears the known bit and looks for anything left: 0 and DD_OPEN_LENIENT pass, while any further
// bit survives the mask and is rejected. A new flag has to be added to this mask and to
// optionsOf().
bool flagsKnown(unsigned flags)
{
    return (flags & ~DD_OPEN_LENIENT) == 0;
}

loader::Document::Options optionsOf(unsigned flags)
{
    loader::Document::Options options;
    options.lenient = (flags & DD_OPEN_LENIENT) != 0;
    return options;
}

using Document = loader::Document;

// What every reading call does: its arguments present, its indexes in
// range (`valid`), then the answer (`give`); each failure says which
// function and why.
template <typename Valid, typename Give>
dd_status answer(char const *function, dd_document const *document, bool present, Valid valid, Give give) noexcept
{
    // Has to come before of(), which dereferences the handle. On this path neither `valid` nor
    // `give` runs, so no output is written.
    if (document == nullptr || !present)
        return fail(DD_E_ARGUMENT, function, nullArgument);
    Document const &d = of(document);
    // `valid` runs inside the try as well, since a check may allocate. Only bad_alloc becomes a
    // status; the function is noexcept, so any other exception from a callback would end the
    // process.
    try {
        if (!valid(d))
            return fail(DD_E_ARGUMENT, function, outOfRange);
        // Runs only once `valid` has said yes, so callbacks use their indexes and output pointers
        // without checking them again.
        give(d);
        return DD_OK;
    } catch (std::bad_alloc const &) {
        return fail(DD_E_NOMEM, function, noMemory);
    }
}

bool objectIn(Document const &d, std::size_t object)
{
    // Indexes are unsigned and start at 0, so this one comparison is the full check: with 3
    // objects, 0 to 2 pass and 3 fails. An empty document has no valid index.
    return object < d.objectCount();
}

bool entryIn(Document const &d, std::size_t object, std::size_t entry)
{
    // The order matters: the entry count is asked for only when the object exists.
    return objectIn(d, object) && entry < d.referenceCount(object);
}

bool relationshipIn(Document const &d, std::size_t object, std::size_t entry, std::size_t relationship)
{
    // Goes from the outside in, object, then entry, then relationship, so each count is asked for
    // with indexes already checked.
    return entryIn(d, object, entry) && relationship < d.relationshipCount(object, entry);
}

// Passes on the pointer and length as they are, without copying the characters, so the caller gets
// nothing to free.
void give(loader::Text const &text, char const **data, std::size_t *size)
{
    *data = text.data;
    *size = text.size;
}

void give(loader::Text const &key, loader::Text const &value, char const **keyData, std::size_t *keySize,
          char const **valueData, std::size_t *valueSize)
{
    give(key, keyData, keySize);
    give(value, valueData, valueSize);
}

// What both ways of opening do: the arguments checked (`present`: the
// source is there), then `load(options, failure)`, its outcome reported.
template <typename Load>
dd_status opening(char const *function, bool present, unsigned flags, dd_document **document, Load load) noexcept
{
    // Even when the source is missing, the output is set to null if there is one, so after a
    // failure the caller does not hold an old handle.
    if (document == nullptr || !present) {
        if (document != nullptr)
            *document = nullptr;
        return fail(DD_E_ARGUMENT, function, nullArgument);
    }
    *document = nullptr;
    // Checked before loading, so an unknown flag is reported rather than ignored, and no file is
    // touched.
    if (!flagsKnown(flags))
        return fail(DD_E_ARGUMENT, function, "unknown flags");
    try {
        loader::OpenFailure failure;
        // The unique_ptr owns the document until opened() releases it, so an exception on the way
        // frees it.
        std::unique_ptr<loader::Document> loaded = load(optionsOf(flags), failure);
        return opened(std::move(loaded), failure, document, function);
    } catch (std::bad_alloc const &) {
        return fail(DD_E_NOMEM, function, noMemory);
    } catch (...) {
        // The function is noexcept and its callers may be C code, so every exception has to end
        // here as a status.
        return fail(DD_E_INTERNAL, function, "an unexpected failure");
    }
}

} // namespace

DD_API dd_status dd_document_open(char const *path, unsigned flags, dd_document **document)
{
    return opening("dd_document_open", path != nullptr, flags, document,
                   [&](loader::Document::Options const &options, loader::OpenFailure &failure) {
                       // Runs only after opening() has found the path not null; the captured
                       // references stay valid because the lambda is called before opening()
                       // returns.
                       return loader::Document::open(path, options, failure);
                   });
}

DD_API dd_status dd_document_open_memory(void const *bytes, size_t size, unsigned flags, dd_document **document)
{
    // Null bytes are accepted when the size is 0: (null, 0) goes on to the loader, while (null, 5)
    // gives DD_E_ARGUMENT.
    return opening("dd_document_open_memory", bytes != nullptr || size == 0, flags, document,
                   [&](loader::Document::Options const &options, loader::OpenFailure &failure) {
                       // With size 0 the loader gets a valid pointer in place of the caller's,
                       // which may be null.
                       return loader::Document::openMemory(size == 0 ? "" : bytes, size, options, failure);
                   });
}

DD_API dd_status dd_document_close(dd_document *document)
{
    // Deleting null does nothing, so closing a null handle also returns DD_OK. The cast back to
    // Document is needed for its destructor to run. A handle may be closed only once and not used
    // afterwards.
    delete reinterpret_cast<loader::Document *>(document);
    return DD_OK;
}

DD_API char const *dd_last_finding_pointer(void)
{
    // Points into the calling thread's error record, so the text must be copied if it is needed
    // beyond the next failure on this thread. Reading it records nothing, so the other parts of
    // the same finding can be read after it in any order.
    return lastFinding().pointer;
}

DD_API char const *dd_last_finding_reason(void)
{
    return lastFinding().reason;
}

DD_API uint64_t dd_last_finding_offset(void)
{
    // Zero also stands for a last failure that was not a refused document, because fail() resets
    // the place; the status tells the cases apart.
    return lastFinding().offset;
}

DD_API uint64_t dd_last_finding_line(void)
{
    return lastFinding().line;
}

DD_API uint64_t dd_last_finding_column(void)
{
    return lastFinding().column;
}

DD_API dd_status dd_document_text(dd_document const *document, int which, char const **text, size_t *size)
{
    // The check concerns `which` alone and ignores the document; both ends of the range are valid.
    // It relies on the selector constants lying in one unbroken run.
    return answer(
        "dd_document_text", document, text != nullptr && size != nullptr,
        [&](Document const &) { return which >= DD_DESCRIPTION_ID && which <= DD_DESCRIPTION_CURRENT_VERSION; },
        [&](Document const &d) { give(d.descriptionText(which), text, size); });
}

DD_API dd_status dd_document_graph_count(dd_document const *document, size_t *count)
{
    return answer(
        "dd_document_graph_count", document, count != nullptr, [](Document const &) { return true; },
        [&](Document const &d) { *count = d.graphCount(); });
}

DD_API dd_status dd_document_graph_text(dd_document const *document, size_t graph, int which, char const **text,
                                        size_t *size)
{
    return answer(
        "dd_document_graph_text", document, text != nullptr && size != nullptr,
        [&](Document const &d) {
            // The two selectors are compared one by one, so other values fail as out of range even
            // if the graph exists.
            return graph < d.graphCount() && (which == DD_GRAPH_CREATION_DATE || which == DD_GRAPH_CREATING_SERVICE);
        },
        [&](Document const &d) { give(d.graphText(graph, which), text, size); });
}

DD_API dd_status dd_document_graph_root_count(dd_document const *document, size_t graph, size_t *count)
{
    return answer(
        "dd_document_graph_root_count", document, count != nullptr,
        [&](Document const &d) { return graph < d.graphCount(); },
        [&](Document const &d) { *count = d.rootCount(graph); });
}

DD_API dd_status dd_document_graph_root(dd_document const *document, size_t graph, size_t index, int32_t *id)
{
    return answer(
        "dd_document_graph_root", document, id != nullptr,
        [&](Document const &d) { return graph < d.graphCount() && index < d.rootCount(graph); },
        [&](Document const &d) { *id = d.root(graph, index); });
}

DD_API dd_status dd_document_graph_objects(dd_document const *document, size_t graph, size_t *first, size_t *count)
{
    // The two numbers describe the graph's objects by a starting index and a length, in the same
    // numbering that the object functions take.
    return answer(
        "dd_document_graph_objects", document, first != nullptr && count != nullptr,
        [&](Document const &d) { return graph < d.graphCount(); },
        [&](Document const &d) {
            *first = d.firstObject(graph);
            *count = d.objectCount(graph);
        });
}

DD_API dd_status dd_document_graph_find(dd_document const *document, size_t graph, int32_t id, size_t *object)
{
    return answer(
        "dd_document_graph_find", document, object != nullptr,
        [&](Document const &d) { return graph < d.graphCount(); },
        [&](Document const &d) {
            // The lookup covers the whole document, so the graph is compared afterwards. If the id
            // belongs to object 12 in graph 1, asking graph 0 gives DD_NO_OBJECT. The npos test
            // comes first because graphOf() needs a real index. Not finding the id is still DD_OK.
            std::size_t const found = d.find(id);
            *object = found != Document::npos && d.graphOf(found) == graph ? found : DD_NO_OBJECT;
        });
}

DD_API dd_status dd_document_object_count(dd_document const *document, size_t *count)
{
    return answer(
        "dd_document_object_count", document, count != nullptr, [](Document const &) { return true; },
        [&](Document const &d) { *count = d.objectCount(); });
}

DD_API dd_status dd_document_find(dd_document const *document, int32_t id, size_t *object)
{
    // The result of find() is passed on untranslated, so a miss arrives as Document::npos along
    // with DD_OK. Callers have to test the index, not just the status.
    return answer(
        "dd_document_find", document, object != nullptr, [](Document const &) { return true; },
        [&](Document const &d) { *object = d.find(id); });
}

DD_API dd_status dd_document_object_graph(dd_document const *document, size_t object, size_t *graph)
{
    // Object indexes run through the whole document, not per graph, which is why the graph can be
    // asked for by object alone.
    return answer(
        "dd_document_object_graph", document, graph != nullptr, [&](Document const &d) { return objectIn(d, object); },
        [&](Document const &d) { *graph = d.graphOf(object); });
}

DD_API dd_status dd_document_object_id(dd_document const *document, size_t object, int32_t *id)
{
    return answer(
        "dd_document_object_id", document, id != nullptr, [&](Document const &d) { return objectIn(d, object); },
        [&](Document const &d) { *id = d.id(object); });
}

DD_API dd_status dd_document_object_version(dd_document const *document, size_t object, uint32_t *version)
{
    return answer(
        "dd_document_object_version", document, version != nullptr,
        [&](Document const &d) { return objectIn(d, object); },
        [&](Document const &d) { *version = d.version(object); });
}

DD_API dd_status dd_document_object_text(dd_document const *document, size_t object, int which, char const **text,
                                         size_t *size)
{
    return answer(
        "dd_document_object_text", document, text != nullptr && size != nullptr,
        [&](Document const &d) {
            // An invalid selector and an invalid object give the same status and message, so the
            // caller cannot tell from them which one was wrong.
            return objectIn(d, object) && which >= DD_OBJECT_ABOUT && which <= DD_OBJECT_CONTENT_TYPE;
        },
        [&](Document const &d) { give(d.objectText(object, which), text, size); });
}

DD_API dd_status dd_document_metadata_count(dd_document const *document, size_t object, size_t *count)
{
    return answer(
        "dd_document_metadata_count", document, count != nullptr,
        [&](Document const &d) { return objectIn(d, object); },
        [&](Document const &d) { *count = d.metadataCount(object); });
}

DD_API dd_status dd_document_metadata(dd_document const *document, size_t object, size_t index, char const **key,
                                      size_t *key_size, char const **value, size_t *value_size)
{
    // All four outputs are required; a caller interested only in the key still has to pass places
    // for the value.
    return answer(
        "dd_document_metadata", document,
        key != nullptr && key_size != nullptr && value != nullptr && value_size != nullptr,
        [&](Document const &d) { return objectIn(d, object) && index < d.metadataCount(object); },
        [&](Document const &d) {
            // Filled by metadata() through references, then split into the four C outputs.
            loader::Text k, v;
            d.metadata(object, index, k, v);
            give(k, v, key, key_size, value, value_size);
        });
}

DD_API dd_status dd_document_reference_count(dd_document const *document, size_t object, size_t *count)
{
    return answer(
        "dd_document_reference_count", document, count != nullptr,
        [&](Document const &d) { return objectIn(d, object); },
        [&](Document const &d) { *count = d.referenceCount(object); });
}

DD_API dd_status dd_document_reference(dd_document const *document, size_t object, size_t entry, char const **type,
                                       size_t *type_size, size_t *id_count, size_t *relationship_count)
{
    // Besides the type, this gives the limits for the next level: `id_count` bounds the index of
    // dd_document_reference_id(), `relationship_count` that of dd_document_relationship().
    return answer(
        "dd_document_reference", document,
        type != nullptr && type_size != nullptr && id_count != nullptr && relationship_count != nullptr,
        [&](Document const &d) { return entryIn(d, object, entry); },
        [&](Document const &d) {
            *id_count = d.referenceIdCount(object, entry);
            *relationship_count = d.relationshipCount(object, entry);
            give(d.referenceType(object, entry), type, type_size);
        });
}

DD_API dd_status dd_document_reference_id(dd_document const *document, size_t object, size_t entry, size_t index,
                                          int32_t *id)
{
    return answer(
        "dd_document_reference_id", document, id != nullptr,
        [&](Document const &d) { return entryIn(d, object, entry) && index < d.referenceIdCount(object, entry); },
        [&](Document const &d) { *id = d.referenceId(object, entry, index); });
}

DD_API dd_status dd_document_relationship(dd_document const *document, size_t object, size_t entry, size_t index,
                                          int32_t *id, size_t *metadata_count)
{
    // `index` plays the part of the relationship here, so relationshipIn() covers all three
    // levels.
    return answer(
        "dd_document_relationship", document, id != nullptr && metadata_count != nullptr,
        [&](Document const &d) { return relationshipIn(d, object, entry, index); },
        [&](Document const &d) {
            *id = d.relationshipId(object, entry, index);
            *metadata_count = d.relationshipMetadataCount(object, entry, index);
        });
}

DD_API dd_status dd_document_relationship_metadata(dd_document const *document, size_t object, size_t entry,
                                                   size_t relationship, size_t index, char const **key,
                                                   size_t *key_size, char const **value, size_t *value_size)
{
    return answer(
        "dd_document_relationship_metadata", document,
        key != nullptr && key_size != nullptr && value != nullptr && value_size != nullptr,
        [&](Document const &d) {
            // Four levels deep: only after object, entry and relationship have passed is the
            // metadata count asked for. With 2 pairs, index 1 passes and index 2 gives
            // DD_E_ARGUMENT.
            return relationshipIn(d, object, entry, relationship)
                && index < d.relationshipMetadataCount(object, entry, relationship);
        },
        [&](Document const &d) {
            loader::Text k, v;
            d.relationshipMetadata(object, entry, relationship, index, k, v);
            give(k, v, key, key_size, value, value_size);
        });
}

DD_API dd_status dd_document_referrer_count(dd_document const *document, size_t object, size_t *count)
{
    return answer(
        "dd_document_referrer_count", document, count != nullptr,
        [&](Document const &d) { return objectIn(d, object); },
        [&](Document const &d) {
            // referrers() always hands back a pointer and a count; only the count is wanted here,
            // so the pointer is dropped.
            loader::Referrer const *first = nullptr;
            d.referrers(object, first, *count);
        });
}

DD_API dd_status dd_document_referrer(dd_document const *document, size_t object, size_t index, size_t *referrer,
                                      size_t *entry)
{
    // The index is checked against the referrers, which the check builds.
    loader::Referrer const *first = nullptr;
    // Declared outside the callbacks because the check fills them and the answer reads them, which
    // works since answer() runs the check first.
    std::size_t count = 0;
    return answer(
        "dd_document_referrer", document, referrer != nullptr && entry != nullptr,
        [&](Document const &d) {
            // Returns before referrers() is called, which must not be given an object that does
            // not exist.
            if (!objectIn(d, object))
                return false;
            d.referrers(object, first, count);
            // With 3 referrers, index 3 is refused, so `first` is read only within its count; with
            // none, it is not read at all.
            return index < count;
        },
        [&](Document const &) {
            *referrer = first[index].object;
            *entry = first[index].entry;
        });
}

DD_API dd_status dd_document_note_count(dd_document const *document, size_t *count)
{
    // Notes belong to a document that did open, unlike the last finding, which belongs to one that
    // was refused; a count of 0 is an ordinary answer.
    return answer(
        "dd_document_note_count", document, count != nullptr, [](Document const &) { return true; },
        [&](Document const &d) { *count = d.notes().size(); });
}

DD_API dd_status dd_document_note(dd_document const *document, size_t index, char const **pointer, char const **reason,
                                  uint64_t *offset, uint64_t *line, uint64_t *column)
{
    // `present` is simply true because each output is optional: a null one is skipped below. A
    // null document is still refused by answer().
    return answer(
        "dd_document_note", document, true, [&](Document const &d) { return index < d.notes().size(); },
        [&](Document const &d) {
            // The texts come from the document, not from the thread's error record, so later
            // failures do not overwrite them.
            loader::Finding const &note = d.notes()[index];
            if (pointer != nullptr)
                *pointer = note.pointer.c_str();
            if (reason != nullptr)
                *reason = note.reason.c_str();
            if (offset != nullptr)
                *offset = note.offset;
            if (line != nullptr)
                *line = note.line;
            if (column != nullptr)
                *column = note.characterColumn;
        });
}
