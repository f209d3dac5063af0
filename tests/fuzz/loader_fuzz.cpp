// libFuzzer target of the loader: any bytes are opened from memory, as
// they are and leniently. Nothing may crash, hang or run away; the loader
// refuses what `designdescription check` finds errors in, with check's
// first error, and loads what check passes, but for texts that are not
// UTF-8, which it loads with a note; the lenient form takes what has errors
// of its layout alone. Every value of a loaded document is read, the
// objects that refer to each one included. The same bytes are loaded again
// in pieces of a few bytes, where they read so, and must give the same
// refusal or the same values.

#include <Check.h>
#include <LoaderRules.h>

#include "loader/Document.h"

#include <designdescription/dd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile unsigned touched = 0;

[[noreturn]] void fault(char const *what)
{
    std::fprintf(stderr, "loader_fuzz: %s (%s)\n", what, dd_last_error_message());
    std::abort();
}

void expectOk(dd_status status, char const *what)
{
    if (status != DD_OK)
        fault(what);
}

// Reads every value; a text's bytes are touched, for the sanitizers to see
// where they stand. A digest of them all, in order.
std::uint64_t walk(dd_document const *d)
{
    std::uint64_t sum = 0xcbf29ce484222325ull;
    auto const mix = [&](std::uint64_t value) { sum = (sum ^ value) * 0x100000001b3ull; };
    auto const touch = [&](char const *text, std::size_t size) {
        mix(size);
        for (std::size_t i = 0; i < size; ++i)
            mix(static_cast<unsigned char>(text[i]));
    };
    char const *t = nullptr;
    std::size_t n = 0;
    for (int which = DD_DESCRIPTION_ID; which <= DD_DESCRIPTION_CURRENT_VERSION; ++which) {
        expectOk(dd_document_text(d, which, &t, &n), "a description text");
        touch(t, n);
    }
    std::size_t graphs = 0, objects = 0, covered = 0;
    expectOk(dd_document_graph_count(d, &graphs), "the graphs");
    expectOk(dd_document_object_count(d, &objects), "the objects");
    for (std::size_t g = 0; g < graphs; ++g) {
        for (int which = DD_GRAPH_CREATION_DATE; which <= DD_GRAPH_CREATING_SERVICE; ++which) {
            expectOk(dd_document_graph_text(d, g, which, &t, &n), "a graph text");
            touch(t, n);
        }
        std::size_t roots = 0, first = 0, count = 0;
        expectOk(dd_document_graph_root_count(d, g, &roots), "the roots");
        for (std::size_t i = 0; i < roots; ++i) {
            std::int32_t id = 0;
            std::size_t found = 0;
            expectOk(dd_document_graph_root(d, g, i, &id), "a root");
            expectOk(dd_document_graph_find(d, g, id, &found), "a root found");
            mix(static_cast<std::uint32_t>(id));
            mix(found);
        }
        expectOk(dd_document_graph_objects(d, g, &first, &count), "a graph's objects");
        if (first != covered)
            fault("the graphs' objects do not follow one another");
        covered += count;
        mix(count);
    }
    if (covered != objects)
        fault("the graphs do not hold all the objects");
    for (std::size_t o = 0; o < objects; ++o) {
        std::int32_t id = 0;
        std::size_t found = 0;
        expectOk(dd_document_object_id(d, o, &id), "an id");
        expectOk(dd_document_find(d, id, &found), "an object found");
        if (found != o)
            fault("an object's id finds another");
        mix(static_cast<std::uint32_t>(id));
        for (int which = DD_OBJECT_ABOUT; which <= DD_OBJECT_CONTENT_TYPE; ++which) {
            expectOk(dd_document_object_text(d, o, which, &t, &n), "an object text");
            touch(t, n);
        }
        std::size_t pairs = 0, entries = 0, referrers = 0;
        char const *k = nullptr, *v = nullptr;
        std::size_t ks = 0, vs = 0;
        expectOk(dd_document_metadata_count(d, o, &pairs), "the metadata");
        for (std::size_t i = 0; i < pairs; ++i) {
            expectOk(dd_document_metadata(d, o, i, &k, &ks, &v, &vs), "a pair");
            touch(k, ks);
            touch(v, vs);
        }
        expectOk(dd_document_reference_count(d, o, &entries), "the entries");
        for (std::size_t e = 0; e < entries; ++e) {
            std::size_t ids = 0, relationships = 0;
            expectOk(dd_document_reference(d, o, e, &t, &n, &ids, &relationships), "an entry");
            touch(t, n);
            for (std::size_t i = 0; i < ids; ++i) {
                expectOk(dd_document_reference_id(d, o, e, i, &id), "an entry's id");
                mix(static_cast<std::uint32_t>(id));
            }
            for (std::size_t r = 0; r < relationships; ++r) {
                expectOk(dd_document_relationship(d, o, e, r, &id, &pairs), "a relationship");
                mix(static_cast<std::uint32_t>(id));
                for (std::size_t i = 0; i < pairs; ++i) {
                    expectOk(dd_document_relationship_metadata(d, o, e, r, i, &k, &ks, &v, &vs), "its pair");
                    touch(k, ks);
                    touch(v, vs);
                }
            }
        }
        expectOk(dd_document_referrer_count(d, o, &referrers), "the referrers");
        for (std::size_t i = 0; i < referrers; ++i) {
            std::size_t from = 0, entry = 0;
            expectOk(dd_document_referrer(d, o, i, &from, &entry), "a referrer");
            if (from >= objects)
                fault("a referrer out of range");
            mix(from);
            mix(entry);
        }
    }
    std::size_t notes = 0;
    expectOk(dd_document_note_count(d, &notes), "the notes");
    for (std::size_t i = 0; i < notes; ++i) {
        char const *pointer = nullptr, *reason = nullptr;
        expectOk(dd_document_note(d, i, &pointer, &reason, nullptr, nullptr, nullptr), "a note");
        if (std::strlen(reason) == 0)
            fault("a note without a reason");
        touch(pointer, std::strlen(pointer));
        touch(reason, std::strlen(reason));
    }
    // Kept, so that the reads are made.
    touched = touched + static_cast<unsigned>(sum);
    return sum;
}

// The bytes loaded in pieces of 16 bytes on two threads: the C handle is
// the loader's Document, which is opened here with pieces that small.
// Null where they are refused, the refusal then in `failure`.
dd_document *openInPieces(std::string const &bytes, unsigned flags, ddtool::OpenFailure &failure)
{
    ddtool::Document::Options options;
    options.lenient = (flags & DD_OPEN_LENIENT) != 0;
    options.jobs = 2;
    options.batchSize = 16;
    return reinterpret_cast<dd_document *>(
        ddtool::Document::openMemory(bytes.data(), bytes.size(), options, failure).release());
}

bool layoutOnly(ddtool::Kind kind)
{
    return kind == ddtool::Kind::whitespace || kind == ddtool::Kind::foreignEscape || kind == ddtool::Kind::outOfOrder;
}

// Opens the bytes and holds the outcome against check's: `expected` is the
// first error that refuses them, or null.
void open(std::string const &bytes, unsigned flags, ddtool::Finding const *expected)
{
    dd_document *d = nullptr;
    dd_status const status = dd_document_open_memory(bytes.data(), bytes.size(), flags, &d);
    ddtool::OpenFailure failure;
    dd_document *const pieces = openInPieces(bytes, flags, failure);
    if (expected == nullptr) {
        if (status != DD_OK || pieces == nullptr)
            fault("check passes what the loader refuses");
        if (walk(d) != walk(pieces))
            fault("the pieces give other values than the whole");
        dd_document_close(d);
        dd_document_close(pieces);
        return;
    }
    if (status != DD_E_FORMAT)
        fault("the loader takes what check refuses");
    if (expected->pointer != dd_last_finding_pointer() || expected->reason != dd_last_finding_reason()
        || expected->offset != dd_last_finding_offset() || expected->line != dd_last_finding_line()
        || expected->characterColumn != dd_last_finding_column())
        fault("the loader's first finding is not check's");
    if (pieces != nullptr || failure.kind != ddtool::OpenFailure::Kind::refused)
        fault("the pieces take what check refuses");
    ddtool::Finding const &f = failure.finding;
    if (expected->pointer != f.pointer || expected->reason != f.reason || expected->offset != f.offset
        || expected->line != f.line || expected->characterColumn != f.characterColumn)
        fault("the pieces' first finding is not check's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<char const *>(data), size);
    ddtool::Facts facts;
    ddtool::Findings const findings = ddtool::checkDocument(bytes, facts);
    ddtool::Finding const *strict = nullptr;
    ddtool::Finding const *lenient = nullptr;
    bool foreign = false;
    for (ddtool::Finding const &f : findings.all()) {
        if (f.severity != ddtool::Severity::error)
            continue;
        // Texts that are not UTF-8 load; what stands after them, check
        // never read.
        foreign = foreign || (f.kind == ddtool::Kind::notJson && f.reason == "not UTF-8");
        if (strict == nullptr)
            strict = &f;
        if (lenient == nullptr && !layoutOnly(f.kind))
            lenient = &f;
    }
    if (foreign) {
        // Only that nothing crashes, and what loads reads whole.
        for (unsigned flags : {0u, unsigned{DD_OPEN_LENIENT}}) {
            dd_document *d = nullptr;
            bool const loaded = dd_document_open_memory(bytes.data(), bytes.size(), flags, &d) == DD_OK;
            ddtool::OpenFailure failure;
            dd_document *const pieces = openInPieces(bytes, flags, failure);
            if (loaded != (pieces != nullptr))
                fault("the pieces and the whole differ on what loads");
            if (loaded && walk(d) != walk(pieces))
                fault("the pieces give other values than the whole");
            dd_document_close(d);
            dd_document_close(pieces);
        }
        return 0;
    }
    open(bytes, 0, strict);
    open(bytes, DD_OPEN_LENIENT, lenient);
    return 0;
}
