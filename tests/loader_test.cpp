// The loader through dd.h: what the library writes comes back value for
// value; what check refuses is refused with check's first finding; the
// lenient form takes reformatted documents; look-ups by id and by referrer;
// files that cannot be read; misuse; several threads reading at once.

#include "TestSupport.h"

#include "loader/Document.h"
#include "loader/WholeCheck.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/stat.h>
#endif

namespace dd = velmarin::quillmesh::designdescription;
namespace loader = velmarin::quillmesh::designdescription::loader;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

struct Close {
    void operator()(dd_document *document) const { dd_document_close(document); }
};
using Document = std::unique_ptr<dd_document, Close>;

Document openBytes(std::string const &bytes, unsigned flags = 0)
{
    dd_document *document = nullptr;
    dd_status const status = dd_document_open_memory(bytes.data(), bytes.size(), flags, &document);
    EXPECT_EQ(status, DD_OK) << dd_last_error_message();
    return Document(document);
}

std::string quoted(char const *text, std::size_t size)
{
    return "\"" + std::string(text, size) + "\"";
}

// Every value of a loaded document, one a line, in the order of the file.
std::string dump(dd_document const *d)
{
    std::string out;
    char const *t = nullptr;
    std::size_t n = 0;
    for (int which = DD_DESCRIPTION_ID; which <= DD_DESCRIPTION_CURRENT_VERSION; ++which) {
        EXPECT_EQ(dd_document_text(d, which, &t, &n), DD_OK);
        out += "description " + quoted(t, n) + "\n";
    }
    std::size_t graphs = 0;
    EXPECT_EQ(dd_document_graph_count(d, &graphs), DD_OK);
    for (std::size_t g = 0; g < graphs; ++g) {
        out += "graph";
        for (int which = DD_GRAPH_CREATION_DATE; which <= DD_GRAPH_CREATING_SERVICE; ++which) {
            EXPECT_EQ(dd_document_graph_text(d, g, which, &t, &n), DD_OK);
            out += " " + quoted(t, n);
        }
        std::size_t roots = 0, first = 0, count = 0;
        EXPECT_EQ(dd_document_graph_root_count(d, g, &roots), DD_OK);
        out += " roots";
        for (std::size_t i = 0; i < roots; ++i) {
            std::int32_t id = 0;
            EXPECT_EQ(dd_document_graph_root(d, g, i, &id), DD_OK);
            out += " " + std::to_string(id);
        }
        out += "\n";
        EXPECT_EQ(dd_document_graph_objects(d, g, &first, &count), DD_OK);
        for (std::size_t o = first; o < first + count; ++o) {
            std::int32_t id = 0;
            std::uint32_t version = 0;
            EXPECT_EQ(dd_document_object_id(d, o, &id), DD_OK);
            EXPECT_EQ(dd_document_object_version(d, o, &version), DD_OK);
            out += " object " + std::to_string(id) + " v" + std::to_string(version);
            for (int which = DD_OBJECT_ABOUT; which <= DD_OBJECT_CONTENT_TYPE; ++which) {
                EXPECT_EQ(dd_document_object_text(d, o, which, &t, &n), DD_OK);
                out += " " + quoted(t, n);
            }
            out += "\n";
            char const *k = nullptr, *v = nullptr;
            std::size_t ks = 0, vs = 0, pairs = 0, entries = 0;
            EXPECT_EQ(dd_document_metadata_count(d, o, &pairs), DD_OK);
            for (std::size_t i = 0; i < pairs; ++i) {
                EXPECT_EQ(dd_document_metadata(d, o, i, &k, &ks, &v, &vs), DD_OK);
                out += "  " + quoted(k, ks) + "=" + quoted(v, vs) + "\n";
            }
            EXPECT_EQ(dd_document_reference_count(d, o, &entries), DD_OK);
            for (std::size_t e = 0; e < entries; ++e) {
                std::size_t ids = 0, relationships = 0;
                EXPECT_EQ(dd_document_reference(d, o, e, &t, &n, &ids, &relationships), DD_OK);
                out += "  reference " + quoted(t, n);
                for (std::size_t i = 0; i < ids; ++i) {
                    EXPECT_EQ(dd_document_reference_id(d, o, e, i, &id), DD_OK);
                    out += " " + std::to_string(id);
                }
                out += "\n";
                for (std::size_t r = 0; r < relationships; ++r) {
                    EXPECT_EQ(dd_document_relationship(d, o, e, r, &id, &pairs), DD_OK);
                    out += "   relationship " + std::to_string(id);
                    for (std::size_t i = 0; i < pairs; ++i) {
                        EXPECT_EQ(dd_document_relationship_metadata(d, o, e, r, i, &k, &ks, &v, &vs), DD_OK);
                        out += " " + quoted(k, ks) + "=" + quoted(v, vs);
                    }
                    out += "\n";
                }
            }
        }
    }
    return out;
}

std::string notes(dd_document const *d)
{
    std::string out;
    std::size_t count = 0;
    EXPECT_EQ(dd_document_note_count(d, &count), DD_OK);
    for (std::size_t i = 0; i < count; ++i) {
        char const *pointer = nullptr, *reason = nullptr;
        std::uint64_t offset = 0, line = 0, column = 0;
        EXPECT_EQ(dd_document_note(d, i, &pointer, &reason, &offset, &line, &column), DD_OK);
        out += std::to_string(line) + ":" + std::to_string(column) + " @" + std::to_string(offset) + " " + pointer
            + ": " + reason + "\n";
    }
    return out;
}

// The first error of check's reading of the whole document, as the loader
// reports a refusal. (The fuzz target holds the loader against the command
// itself, pieces and all.)
std::string checksFirstError(std::string const &bytes)
{
    loader::Facts facts;
    loader::Findings const findings = loader::checkWhole(bytes, facts);
    for (loader::Finding const &f : findings.all()) {
        if (f.severity == loader::Severity::error)
            return std::to_string(f.line) + ":" + std::to_string(f.characterColumn) + " @" + std::to_string(f.offset)
                + " " + f.pointer + ": " + f.reason;
    }
    return "no error";
}

std::string loadersFinding(std::string const &bytes, unsigned flags = 0)
{
    dd_document *document = nullptr;
    dd_status const status = dd_document_open_memory(bytes.data(), bytes.size(), flags, &document);
    if (status == DD_OK) {
        dd_document_close(document);
        return "no error";
    }
    EXPECT_EQ(status, DD_E_FORMAT) << dd_last_error_message();
    EXPECT_EQ(document, nullptr);
    return std::to_string(dd_last_finding_line()) + ":" + std::to_string(dd_last_finding_column()) + " @"
        + std::to_string(dd_last_finding_offset()) + " " + dd_last_finding_pointer() + ": " + dd_last_finding_reason();
}

// Each object's look-ups: its graph, the object of its id in the document
// and in its graph, and the objects that refer to it.
std::string lookups(dd_document const *d)
{
    std::string out;
    std::size_t objects = 0;
    EXPECT_EQ(dd_document_object_count(d, &objects), DD_OK);
    for (std::size_t o = 0; o < objects; ++o) {
        std::int32_t id = 0;
        std::size_t graph = 0, found = 0, inGraph = 0, count = 0;
        EXPECT_EQ(dd_document_object_id(d, o, &id), DD_OK);
        EXPECT_EQ(dd_document_object_graph(d, o, &graph), DD_OK);
        EXPECT_EQ(dd_document_find(d, id, &found), DD_OK);
        EXPECT_EQ(dd_document_graph_find(d, graph, id, &inGraph), DD_OK);
        EXPECT_EQ(dd_document_referrer_count(d, o, &count), DD_OK);
        out += std::to_string(o) + " graph " + std::to_string(graph) + " found " + std::to_string(found) + " "
            + std::to_string(inGraph) + " referrers";
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t referrer = 0, entry = 0;
            EXPECT_EQ(dd_document_referrer(d, o, i, &referrer, &entry), DD_OK);
            out += " " + std::to_string(referrer) + "/" + std::to_string(entry);
        }
        out += "\n";
    }
    return out;
}

std::string findingOf(loader::Finding const &f)
{
    return std::to_string(f.line) + ":" + std::to_string(f.characterColumn) + " @" + std::to_string(f.offset) + " "
        + f.pointer + ": " + f.reason;
}

// A document loaded in pieces of `batch` bytes on four threads, where it
// reads so. The C handle is the loader's Document (src/c/Reading.cpp), so
// one opened here is read through the C functions like any other. Null,
// with the refusal in `refusal`, for a document refused.
Document openInPieces(std::string const &bytes, unsigned flags, std::size_t batch, bool &inPieces, std::string &refusal)
{
    loader::Document::Options options;
    options.lenient = (flags & DD_OPEN_LENIENT) != 0;
    options.jobs = 4;
    options.batchSize = batch;
    loader::OpenFailure failure;
    std::unique_ptr<loader::Document> document =
        loader::Document::openMemory(bytes.data(), bytes.size(), options, failure);
    inPieces = document && document->readInPieces();
    refusal = document                                       ? "no error"
        : failure.kind == loader::OpenFailure::Kind::refused ? findingOf(failure.finding)
                                                             : "not refused";
    return Document(reinterpret_cast<dd_document *>(document.release()));
}

// A refusal as loadersFinding gives it, the document read in pieces of 64 bytes where it reads so.
std::string piecesFinding(std::string const &bytes, unsigned flags = 0)
{
    bool inPieces = false;
    std::string refusal;
    openInPieces(bytes, flags, 64, inPieces, refusal);
    return refusal;
}

// A document of two graphs whose texts, metadata and references take
// every form the index keeps: plain, escaped, not UTF-8, long, repeated.
std::string richDocument()
{
    dd::DesignDescription description;
    dd::DesignGraph first, second;
    dd::DesignObject bracket, bolt, nut, loose;
    description.id("d-1").name("Quoted \"name\"\twith a tab").currentVersion("7");
    first.creatingService("modeler \xC3\xA9");
    bracket.displayName("Bracket").about("a\"b\\c\n\t\x01/\xC3\xA9").relativePath("parts/bracket.step").version(3);
    bracket.metadata("material", "steel").metadata("material", "again").metadata("", "");
    bolt.displayName("bytes \xFF\xFE that are not UTF-8").version(4294967295u);
    bolt.metadata(std::string(70000, 'k'), "a key past 16 bits").metadata("esc\"aped", "val\\ue");
    bracket.reference(bolt).reference("uses", bolt).reference("uses", bolt).reference("uses", nut);
    bracket.addReferenceMetadata("uses", bolt, "quantity", "4").addReferenceMetadata("uses", bolt, "quantity", "5");
    bolt.reference("fits", nut).reference(loose).addReferenceMetadata("fits", nut, "torque", "25 N\xC2\xB7m");
    first.designObject(bracket).designObject(bolt).rootDesignObject(bracket).rootDesignObject(nut);
    second.designObject(nut).rootDesignObject(nut);
    description.designGraph(first).designGraph(second);
    return testsupport::numberedFromOne(testsupport::write(description));
}

std::string replaced(std::string text, std::string const &from, std::string const &to)
{
    std::size_t const at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(Loader, GivesBackWhatTheLibraryWroteValueForValue)
{
    std::string const bytes = testsupport::maskDates(richDocument());
    Document const document = openBytes(bytes);
    ASSERT_TRUE(document);
    std::string const k(70000, 'k');
    // Ids 1 to 4 in construction order: bracket, bolt, nut, loose.
    EXPECT_EQ(dump(document.get()),
              "description \"d-1\"\n"
              "description \"Quoted \"name\"\twith a tab\"\n"
              "description \"7\"\n"
              "graph \"2019-05-23 14:07:31\" \"modeler \xC3\xA9\" roots 1 3\n"
              " object 1 v3 \"a\"b\\c\n\t\x01/\xC3\xA9\" \"parts/bracket.step\" \"Bracket\" \"\"\n"
              "  \"material\"=\"steel\"\n"
              "  \"material\"=\"again\"\n"
              "  \"\"=\"\"\n"
              "  reference \"x-ref\" 2\n"
              "  reference \"uses\" 2 2 3\n"
              "   relationship 2 \"quantity\"=\"4\" \"quantity\"=\"5\"\n"
              " object 2 v4294967295 \"\" \"\" \"bytes \xFF\xFE that are not UTF-8\" \"\"\n"
              "  \""
                  + k
                  + "\"=\"a key past 16 bits\"\n"
                    "  \"esc\"aped\"=\"val\\ue\"\n"
                    "  reference \"fits\" 3\n"
                    "   relationship 3 \"torque\"=\"25 N\xC2\xB7m\"\n"
                    "  reference \"x-ref\" 4\n"
                    "graph \"2019-05-23 14:07:31\" \"\" roots 3\n"
                    " object 3 v0 \"\" \"\" \"\" \"\"\n");
    // The object in no graph, and the bytes that are not UTF-8, are notes
    // at their places; nothing else is. Columns count characters: every
    // byte but a UTF-8 continuation byte.
    auto const place = [&](std::size_t offset) {
        std::size_t column = 1;
        for (std::size_t i = 0; i < offset; ++i)
            column += (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80 ? 1 : 0;
        return "1:" + std::to_string(column) + " @" + std::to_string(offset);
    };
    std::size_t const loose = bytes.find("\"ids\":[4]") + 7;
    std::size_t const foreign = bytes.find('\xFF');
    EXPECT_EQ(notes(document.get()),
              place(foreign) + " /designDescription/designGraphs/0/designObjects/1/displayName: not UTF-8\n"
                  + place(loose)
                  + " /designDescription/designGraphs/0/designObjects/1/references/1/ids/0: no design object in the "
                    "document has id 4\n");
}

TEST(Loader, ReadsAFileAsItReadsTheSameBytesInMemory)
{
    TempDir const dir;
    std::string const bytes = richDocument();
    std::string const path = (dir / "design.json").string();
    std::ofstream(path, std::ios::binary) << bytes;
    dd_document *opened = nullptr;
    ASSERT_EQ(dd_document_open(path.c_str(), 0, &opened), DD_OK) << dd_last_error_message();
    Document const fromFile(opened);
    Document const fromMemory = openBytes(bytes);
    EXPECT_EQ(dump(fromFile.get()), dump(fromMemory.get()));
    EXPECT_EQ(notes(fromFile.get()), notes(fromMemory.get()));
}

TEST(Loader, RefusesWhatCheckRefusesWithChecksFirstFinding)
{
    // Without the bytes that are not UTF-8, which check reports first.
    std::string const document = replaced(testsupport::maskDates(richDocument()), "\xFF\xFE", "FE");
    std::string const object0 = R"({"id":1,"version":3)";
    struct Case {
        char const *what;
        std::string bytes;
    };
    Case const cases[] = {
        {"a member out of order", replaced(document, object0, R"({"version":3,"id":1)")},
        {"a member missing", replaced(document, R"("contentType":"",)", "")},
        {"a member twice", replaced(document, R"("about":"",)", R"("about":"","about":"",)")},
        {"an unknown member", replaced(document, R"("shareInfo":null,)", R"("shareInfo":null,"colour":"red",)")},
        {"a wrong type", replaced(document, R"("version":3)", R"("version":"3")")},
        {"an id out of range", replaced(document, object0, R"({"id":2147483648,"version":3)")},
        {"a number the library does not write", replaced(document, R"("version":3)", R"("version":3.0)")},
        {"a date of another form", replaced(document, "2019-05-23 14:07:31", "2019-02-29 14:07:31")},
        {"an escape the library does not write", replaced(document, "parts/bracket", "parts\\/bracket")},
        {"a NUL in a text", replaced(document, R"("displayName":"Bracket")", R"("displayName":"Br\u0000")")},
        {"whitespace", replaced(document, R"("rootIds":[1,3])", R"("rootIds": [1,3])")},
        {"a line end at the end", document + "\n"},
        {"two entries of one type", replaced(document, R"({"type":"uses")", R"({"type":"x-ref")")},
        {"a relationship outside its entry's ids",
         replaced(document, R"("relationships":[{"id":2)", R"("relationships":[{"id":4)")},
        {"an id given twice", replaced(document, R"({"id":3,"version":0)", R"({"id":2,"version":0)")},
        // The id's finding stands first, though the reading finds the other.
        {"an id given twice before an error of its object",
         replaced(document, R"({"id":3,"version":0)", R"({"id":2,"version":"0")")},
        {"an error before an id given twice",
         replaced(replaced(document, R"({"id":3,"version":0)", R"({"id":2,"version":0)"), R"("version":3)",
                  R"("version":"3")")},
        {"cut short", document.substr(0, document.size() / 2)},
        {"not JSON", replaced(document, R"("about":"")", R"("about":"" "x")")},
        {"a byte-order mark", "\xEF\xBB\xBF" + document},
        {"empty", ""},
        {"not an object", "[]"},
        {"nested too deep", std::string(2000, '[') + std::string(2000, ']')},
        {"a control character", replaced(document, "Bracket", "Bra\x01")},
    };
    for (Case const &c : cases) {
        std::string const expected = checksFirstError(c.bytes);
        ASSERT_NE(expected, "no error") << c.what;
        EXPECT_EQ(loadersFinding(c.bytes), expected) << c.what;
        EXPECT_EQ(piecesFinding(c.bytes), expected) << c.what << ", in pieces";
    }
    // A file as its bytes.
    TempDir const dir;
    std::string const path = (dir / "broken.json").string();
    std::ofstream(path, std::ios::binary) << cases[0].bytes;
    dd_document *opened = nullptr;
    EXPECT_EQ(dd_document_open(path.c_str(), 0, &opened), DD_E_FORMAT);
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(std::string(dd_last_finding_pointer()), "/designDescription/designGraphs/0/designObjects/0/id");
    EXPECT_NE(std::string(dd_last_error_message()).find("dd_document_open: line 1, column "), std::string::npos)
        << dd_last_error_message();
}

TEST(Loader, ThePiecesGiveWhatTheWholeGives)
{
    // Three graphs, the second empty; objects that refer within and across
    // graphs and to ids of no object; texts with escapes, metadata given
    // twice, relationships with metadata.
    std::mt19937 random(27);
    dd::DesignDescription description;
    description.id("d").name("pieces \"quoted\"").currentVersion("1");
    std::vector<dd::DesignGraph> graphs(3);
    std::vector<dd::DesignObject> objects(300);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        dd::DesignObject &object = objects[i];
        object.displayName("object " + std::to_string(i) + (i % 7 == 0 ? "\t\"tab\"" : "")).version(i % 5);
        if (i % 3 == 0)
            object.metadata("k", "v" + std::to_string(i)).metadata("k", "again");
        for (int r = 0; r < 3; ++r) {
            dd::DesignObject &target = objects[random() % objects.size()];
            std::string const type = r == 0 ? "uses" : "fits";
            object.reference(type, target);
            if (random() % 2 == 0)
                object.addReferenceMetadata(type, target, "n", std::to_string(r));
        }
        graphs[i < 200 ? 0 : 2].designObject(object);
        if (i % 50 == 0)
            graphs[i < 200 ? 0 : 2].rootDesignObject(object);
    }
    dd::DesignObject outside;
    objects[5].reference("loose", outside);
    graphs[1].rootDesignObject(outside);
    for (dd::DesignGraph &graph : graphs)
        description.designGraph(graph);
    std::string const written = testsupport::numberedFromOne(testsupport::write(description));

    struct Case {
        char const *what;
        std::string bytes;
        unsigned flags;
        bool inPieces;
    };
    Case const cases[] = {
        {"as written", written, 0, true},
        {"as written, lenient", written, DD_OPEN_LENIENT, true},
        {"with bytes that are not UTF-8", replaced(written, "object 3", "object \xFF"), 0, false},
        {"reformatted, lenient", replaced(written, R"("rootIds":[)", R"("rootIds": [)"), DD_OPEN_LENIENT, false},
    };
    for (Case const &c : cases) {
        Document const whole = openBytes(c.bytes, c.flags);
        ASSERT_TRUE(whole) << c.what;
        for (std::size_t batch : {1, 200, 5000}) {
            bool inPieces = false;
            std::string refusal;
            Document const pieces = openInPieces(c.bytes, c.flags, batch, inPieces, refusal);
            ASSERT_TRUE(pieces) << c.what << ": " << refusal;
            EXPECT_EQ(inPieces, c.inPieces) << c.what << " " << batch;
            EXPECT_EQ(dump(pieces.get()), dump(whole.get())) << c.what << " " << batch;
            EXPECT_EQ(lookups(pieces.get()), lookups(whole.get())) << c.what << " " << batch;
            EXPECT_EQ(notes(pieces.get()), notes(whole.get())) << c.what << " " << batch;
        }
    }
    EXPECT_NE(notes(openBytes(written).get()).find("no design object in the document has id"), std::string::npos);

    // An id given twice, the two in batches far apart.
    std::string const twice = replaced(written, R"({"id":290,)", R"({"id":3,)");
    EXPECT_NE(checksFirstError(twice), "no error");
    EXPECT_EQ(piecesFinding(twice), checksFirstError(twice));
}

// Documents of graphs of every arrangement, each with a byte or two
// changed at random: what the pieces give, refusal or values, is what the
// whole reading gives, for pieces of any size.
TEST(Loader, ThePiecesAndTheWholeAgreeOnChangedBytes)
{
    auto const object = [](int id, int target) {
        return R"({"id":)" + std::to_string(id) + R"(,"version":1,"about":"a","relativePath":"","displayName":"n)"
            + std::to_string(id) + R"(","contentType":"","shareInfo":null,"references":[{"type":"t","ids":[)"
            + std::to_string(target) + R"(],"relationships":[{"id":)" + std::to_string(target)
            + R"(,"metadata":{"k":"v"}}]}],"metadata":{"m":"1"}})";
    };
    auto const graph = [&](int first, int count) {
        std::string objects;
        for (int i = 0; i < count; ++i)
            objects += (i > 0 ? "," : "") + object(first + i, first + (i + 1) % count);
        return R"({"creationDate":"2020-01-01 00:00:00","creatingService":"s","rootIds":[)" + std::to_string(first)
            + R"(],"designObjectRefs":[],"designObjects":[)" + objects + "]}";
    };
    auto const documentOf = [&](std::vector<int> const &counts) {
        std::string graphs;
        int first = 1;
        for (std::size_t g = 0; g < counts.size(); ++g) {
            graphs += (g > 0 ? "," : "") + graph(first, counts[g]);
            first += counts[g];
        }
        return testsupport::defaultBeforeGraphs + graphs + testsupport::afterGraphs;
    };
    // Each arrangement: the objects of each graph.
    std::vector<std::vector<int>> const arrangements = {{0}, {0, 3}, {3, 0, 2}, {2, 0}, {1, 1, 1}, {6}};
    // What a loading gives: its refusal, or every value.
    auto const outcome = [](dd_document *document, std::string const &refusal) {
        if (document == nullptr)
            return refusal;
        std::string all = dump(document) + lookups(document) + notes(document);
        dd_document_close(document);
        return all;
    };
    std::mt19937 random(2027);
    std::string const alphabet = "{}[],:\"0123456789- x";
    std::size_t inPiecesCount = 0;
    for (std::vector<int> const &counts : arrangements) {
        std::string const original = documentOf(counts);
        for (int round = 0; round < 100; ++round) {
            std::string bytes = original;
            for (int edit = 0; edit < 1 + round % 2; ++edit)
                bytes[random() % bytes.size()] = alphabet[random() % alphabet.size()];
            for (unsigned flags : {0u, unsigned{DD_OPEN_LENIENT}}) {
                dd_document *whole = nullptr;
                dd_status const status = dd_document_open_memory(bytes.data(), bytes.size(), flags, &whole);
                std::string const expected =
                    outcome(whole, status == DD_E_FORMAT ? loadersFinding(bytes, flags) : "refused");
                for (std::size_t batch : {1, 9, 60}) {
                    bool inPieces = false;
                    std::string refusal;
                    Document pieces = openInPieces(bytes, flags, batch, inPieces, refusal);
                    inPiecesCount += inPieces ? 1 : 0;
                    ASSERT_EQ(outcome(pieces.release(), refusal), expected) << bytes << "\n" << batch;
                }
            }
        }
    }
    // Most changes break the document; some leave it whole, and read in pieces.
    EXPECT_GT(inPiecesCount, 50u);
}

TEST(Loader, TheLenientFormTakesWhatAnotherToolReformatted)
{
    std::string const document = testsupport::maskDates(richDocument());
    Document const original = openBytes(document);
    struct Case {
        char const *what;
        std::string bytes;
        bool lenientLoads;
    };
    std::string spaced;
    for (char const c : document) {
        spaced += c;
        if (c == ',' || c == '{')
            spaced += "\n  ";
    }
    Case const cases[] = {
        {"whitespace everywhere", spaced, true},
        {"members in another order",
         replaced(replaced(document, R"({"id":1,"version":3)", R"({"version":3,"id":1)"), R"({"type":"fits","ids":[3])",
                  R"({"ids":[3],"type":"fits")"),
         true},
        {"escapes of another tool", replaced(replaced(document, "Bracket", "Br\\u0061cket"), "parts/", "parts\\/"),
         true},
        {"a member missing", replaced(document, R"("about":"",)", ""), false},
    };
    for (Case const &c : cases) {
        EXPECT_NE(loadersFinding(c.bytes), "no error") << c.what << ": the strict form takes it";
        dd_document *lenient = nullptr;
        dd_status const status = dd_document_open_memory(c.bytes.data(), c.bytes.size(), DD_OPEN_LENIENT, &lenient);
        Document const loaded(lenient);
        if (!c.lenientLoads) {
            EXPECT_EQ(status, DD_E_FORMAT) << c.what;
            continue;
        }
        ASSERT_EQ(status, DD_OK) << c.what << ": " << dd_last_error_message();
        // The same content, escapes decoded, whatever the layout.
        EXPECT_EQ(dump(loaded.get()), dump(original.get())) << c.what;
    }
}

TEST(Loader, FindsObjectsByIdAndTheObjectsThatReferToThem)
{
    // Ids spread far apart, and ids close together: both kinds of index.
    for (std::string const ids : {"1,2,3", "-2147483648,7,2147483647"}) {
        std::string const a = ids.substr(0, ids.find(','));
        std::string const b = ids.substr(ids.find(',') + 1, ids.rfind(',') - ids.find(',') - 1);
        std::string const c = ids.substr(ids.rfind(',') + 1);
        auto const object = [](std::string const &id, std::string const &references) {
            return R"({"id":)" + id
                + R"(,"version":0,"about":"","relativePath":"","displayName":"","contentType":"","shareInfo":null,)"
                + R"("references":[)" + references + R"(],"metadata":{}})";
        };
        auto const graph = [](std::string const &objects) {
            return R"({"creationDate":"2020-01-01 00:00:00","creatingService":"","rootIds":[],"designObjectRefs":[],)"
                   R"("designObjects":[)"
                + objects + "]}";
        };
        std::string const bytes = std::string(testsupport::defaultBeforeGraphs)
            + graph(object(a, R"({"type":"t","ids":[)" + b + "," + b + "]}," + R"({"type":"u","ids":[)" + b + "]}")
                    + "," + object(b, R"({"type":"t","ids":[)" + c + "]}"))
            + "," + graph(object(c, R"({"type":"t","ids":[)" + b + ",99]}")) + testsupport::afterGraphs;
        Document const document = openBytes(bytes);
        ASSERT_TRUE(document) << ids;
        dd_document const *d = document.get();
        std::size_t found = 0;
        for (auto const &[id, index] : {std::pair{a, 0}, {b, 1}, {c, 2}}) {
            EXPECT_EQ(dd_document_find(d, std::stoi(id), &found), DD_OK);
            EXPECT_EQ(found, static_cast<std::size_t>(index)) << ids << " " << id;
        }
        EXPECT_EQ(dd_document_find(d, 99, &found), DD_OK);
        EXPECT_EQ(found, DD_NO_OBJECT);
        EXPECT_EQ(dd_document_graph_find(d, 1, std::stoi(c), &found), DD_OK);
        EXPECT_EQ(found, 2u);
        EXPECT_EQ(dd_document_graph_find(d, 0, std::stoi(c), &found), DD_OK);
        EXPECT_EQ(found, DD_NO_OBJECT) << "an object of another graph";
        // b is named by a's two entries (the first twice) and by c's.
        std::size_t count = 0, referrer = 0, entry = 0;
        ASSERT_EQ(dd_document_referrer_count(d, 1, &count), DD_OK);
        ASSERT_EQ(count, 3u) << ids;
        std::vector<std::pair<std::size_t, std::size_t>> referrers;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(dd_document_referrer(d, 1, i, &referrer, &entry), DD_OK);
            referrers.emplace_back(referrer, entry);
        }
        EXPECT_EQ(referrers, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}, {0, 1}, {2, 0}}));
        EXPECT_EQ(dd_document_referrer_count(d, 0, &count), DD_OK);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(dd_document_referrer(d, 0, 0, &referrer, &entry), DD_E_ARGUMENT);
    }
}

TEST(Loader, ManyNotesAreListedToTheLimitAndCounted)
{
    // One object of 20,000 entries, each naming an object that is not
    // there: each entry's places are found by one walk of the object, not
    // one walk a note.
    std::string entries;
    for (int i = 0; i < 20000; ++i)
        entries += (i == 0 ? "" : ",") + std::string(R"({"type":"t)") + std::to_string(i) + R"(","ids":[)"
            + std::to_string(100000 + i) + "]}";
    std::string const bytes = std::string(testsupport::defaultBeforeGraphs)
        + R"({"creationDate":"2020-01-01 00:00:00","creatingService":"","rootIds":[7],"designObjectRefs":[],)"
          R"("designObjects":[{"id":1,"version":0,"about":"","relativePath":"","displayName":"","contentType":"",)"
          R"("shareInfo":null,"references":[)"
        + entries + R"(],"metadata":{}}]})" + testsupport::afterGraphs;
    Document const document = openBytes(bytes);
    ASSERT_TRUE(document);
    std::size_t count = 0;
    ASSERT_EQ(dd_document_note_count(document.get(), &count), DD_OK);
    ASSERT_EQ(count, 100u);
    char const *pointer = nullptr, *reason = nullptr;
    std::uint64_t offset = 0;
    ASSERT_EQ(dd_document_note(document.get(), 0, &pointer, &reason, &offset, nullptr, nullptr), DD_OK);
    EXPECT_EQ(std::string(pointer), "/designDescription/designGraphs/0/rootIds/0");
    EXPECT_EQ(bytes.substr(offset, 2), "7]");
    ASSERT_EQ(dd_document_note(document.get(), 1, &pointer, &reason, &offset, nullptr, nullptr), DD_OK);
    EXPECT_EQ(std::string(pointer), "/designDescription/designGraphs/0/designObjects/0/references/0/ids/0");
    EXPECT_EQ(bytes.substr(offset, 7), "100000]");
    ASSERT_EQ(dd_document_note(document.get(), 99, &pointer, &reason, &offset, nullptr, nullptr), DD_OK);
    EXPECT_EQ(std::string(pointer), "/designDescription/designGraphs/0/designObjects/0/references/98/ids/0");
    EXPECT_EQ(bytes.substr(offset, 7), "100098]");
    EXPECT_EQ(std::string(reason),
              "no design object in the document has id 100098; and 19901 more of this kind after it, not listed");
}

TEST(Loader, FilesThatCannotBeReadAreSaidSo)
{
    TempDir const dir;
    std::string const missing = (dir / "missing.json").string();
    std::string const empty = (dir / "empty.json").string();
    std::ofstream(empty, std::ios::binary).flush();
    struct Case {
        std::string path;
        dd_status status;
        int osError;
        char const *message; // a part of it
    };
#if defined(_WIN32)
    int const notThere = ERROR_FILE_NOT_FOUND;
    int const folder = ERROR_DIRECTORY;
#else
    int const notThere = ENOENT;
    int const folder = EISDIR;
#endif
    std::vector<Case> cases = {
        {missing, DD_E_READ, notThere, "cannot be read"},
        {dir.path().string(), DD_E_READ, folder, "cannot be read"},
        {empty, DD_E_FORMAT, 0, "the file is empty"},
    };
#if !defined(_WIN32)
    // Refused at once, not waited on for a writer.
    std::string const fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cases.push_back({fifo, DD_E_READ, 0, "a FIFO"});
#endif
    for (Case const &c : cases) {
        // Set to null on failure, whatever it held.
        int placeholder = 0;
        dd_document *document = reinterpret_cast<dd_document *>(&placeholder);
        EXPECT_EQ(dd_document_open(c.path.c_str(), 0, &document), c.status) << c.path;
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(dd_last_os_error(), c.osError) << c.path;
        EXPECT_NE(std::string(dd_last_error_message()).find(c.message), std::string::npos) << dd_last_error_message();
    }
}

TEST(Loader, ADashIsAFileOfThatName)
{
    // Not standard input, as on a command line: the library reads files.
    TempDir const dir;
    std::ofstream(dir / "-", std::ios::binary) << testsupport::defaultDocument;
    fs::path const before = fs::current_path();
    fs::current_path(dir.path());
    dd_document *opened = nullptr;
    dd_status const status = dd_document_open("-", 0, &opened);
    fs::current_path(before);
    ASSERT_EQ(status, DD_OK) << dd_last_error_message();
    Document const document(opened);
    char const *text = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(dd_document_text(document.get(), DD_DESCRIPTION_CURRENT_VERSION, &text, &size), DD_OK);
    EXPECT_EQ(std::string(text, size), "1");
}

TEST(Loader, MisuseIsRefusedAndChangesNothing)
{
    Document const document = openBytes(testsupport::defaultDocument);
    dd_document const *d = document.get();
    char const *text = nullptr;
    std::size_t size = 0, count = 0;
    std::int32_t id = 0;
    dd_document *out = nullptr;
    struct Case {
        char const *what;
        dd_status status;
    };
    Case const cases[] = {
        {"a null path", dd_document_open(nullptr, 0, &out)},
        {"a null out-pointer", dd_document_open_memory("{}", 2, 0, nullptr)},
        {"null bytes", dd_document_open_memory(nullptr, 2, 0, &out)},
        {"unknown flags", dd_document_open_memory("{}", 2, 2, &out)},
        {"a null document", dd_document_graph_count(nullptr, &count)},
        {"a null count", dd_document_graph_count(d, nullptr)},
        {"no such text", dd_document_text(d, 3, &text, &size)},
        {"a graph out of range", dd_document_graph_text(d, 0, DD_GRAPH_CREATION_DATE, &text, &size)},
        {"an object out of range", dd_document_object_id(d, 0, &id)},
        {"a note out of range", dd_document_note(d, 0, nullptr, nullptr, nullptr, nullptr, nullptr)},
    };
    for (Case const &c : cases) {
        EXPECT_EQ(c.status, DD_E_ARGUMENT) << c.what;
    }
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(dd_document_close(nullptr), DD_OK);
    // The empty document answers.
    EXPECT_EQ(dd_document_object_count(d, &count), DD_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(dd_document_text(d, DD_DESCRIPTION_CURRENT_VERSION, &text, &size), DD_OK);
    EXPECT_EQ(std::string(text, size), "1");
}

TEST(Loader, SeveralThreadsReadOneDocumentAtOnce)
{
    Document const document = openBytes(testsupport::maskDates(richDocument()));
    dd_document const *d = document.get();
    // The referrers are built by whichever thread asks first.
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    threads.reserve(seen.size());
    for (std::string &each : seen) {
        threads.emplace_back([d, &each] {
            std::size_t count = 0;
            for (std::size_t o = 0; o < 3; ++o) {
                if (dd_document_referrer_count(d, o, &count) == DD_OK)
                    each += std::to_string(count) + " ";
            }
            each += dump(d);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (std::string const &each : seen)
        EXPECT_EQ(each, seen[0]);
    EXPECT_EQ(seen[0].substr(0, 6), "0 2 2 ");
}
