#ifndef DESIGNDESCRIPTION_SRC_LOADER_RULES_H
#define DESIGNDESCRIPTION_SRC_LOADER_RULES_H

#include "Batches.h"
#include "Facts.h"
#include "Findings.h"
#include "IdIndex.h"
#include "Model.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmarin::quillmesh::designdescription::loader {

// What the reader saw beside its findings.
struct ReadResult {
    // The reader stopped where the bytes are not JSON (or not UTF-8); the
    // byte-by-byte scan says where and why.
    bool stopped = false;
    // Whitespace, or bytes the reader judged no further: the byte-by-byte
    // scan must look at them.
    bool needsScan = false;
    // The design objects read by readObjects.
    std::uint32_t objects = 0;
};

struct ReadOptions {
    // Texts may hold bytes that are not UTF-8, as the library writes what
    // its callers give it: each such text is a note, not the end of JSON.
    bool foreignBytesInTexts = false;
    // Where the reading puts what the document holds, for the loader, in
    // place of the facts' record of ids; and where the check of ids leaves
    // the objects by id.
    Model *model = nullptr;
    IdIndex *ids = nullptr;
    // The model is to take what the lenient form takes: errors of layout
    // alone (member order, escapes) do not end it.
    bool lenient = false;
    // Each graph's "designObjects" between its brackets, passed over: they
    // are read apart, in batches (readObjectsAt). Where a graph's array
    // does not stand there, the reading gives up.
    std::vector<Cut> const *passOver = nullptr;
};

// Reads the document once, in one pass over its bytes, and checks its
// layout: every kind of object with exactly its members, in the library's
// order and with their types; ids, versions and dates in range and form;
// texts escaped as the library escapes them; one entry per reference type
// in an object, one relationship per target in an entry, each among the
// entry's ids. The checks that need the whole document (ids given twice,
// ids that name no object) are left to the facts it keeps.
ReadResult readDocument(std::string_view bytes, Findings &findings, Facts &facts,
                        ReadOptions const &options = ReadOptions());
// A reference entry whose relationships are read apart from its object,
// but for the first and the last, which stay to mark the place.
struct SplitEntry {
    // Where the last relationship starts in the bytes of readObjects.
    std::uint64_t keptLast = 0;
    // Filled in by readObjects once it has read the entry: its ids and the
    // targets of the relationships it read, both sorted. An entry with more
    // than one split leaves them unseen: its runs would have been cut by a
    // relationship with a member that no relationship has, so the pieces
    // give way to the whole reading.
    bool seen = false;
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> related;
};

// The same for bytes that are a JSON array of the design objects of one
// graph, `first` being the index of the first in the graph's
// "designObjects"; offsets are the bytes' own. `splits`, when given, names
// the entries whose relationships are read apart, in the order of the
// bytes.
ReadResult readObjects(std::string_view bytes, std::uint32_t graph, std::uint32_t first, Findings &findings,
                       Facts &facts, std::vector<SplitEntry> *splits = nullptr);

// The same for the design objects of one batch, read where they stand in
// the file's bytes, without brackets of their own: offsets are the file's.
ReadResult readObjectsAt(std::string_view file, BatchPlace const &batch, std::uint32_t first, Findings &findings,
                         Facts &facts, ReadOptions const &options = ReadOptions());

// The same for bytes that are a JSON array of relationships of one entry;
// their targets go to `targets`, in order.
ReadResult readRelationships(std::string_view bytes, std::vector<std::int32_t> &targets, Findings &findings,
                             Facts &facts);

} // namespace velmarin::quillmesh::designdescription::loader

#endif
