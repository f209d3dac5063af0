// The command-line reader's check: documents the library wrote pass with no
// error, and a table of broken ones is caught, each at its JSON Pointer.

#include "TestSupport.h"

#include <Check.h>
#include <LoaderRules.h>
#include <PieceCheck.h>
#include <loader/Needles.h>

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// Two graphs, references of two types, metadata on objects and on a
// reference, a reference to an object in another graph and one to an object
// that is in no graph; ids 1 to 4.
// The sample's objects draw their ids from the process's counter; they are
// written from 1 on (numberedFromOne).
std::string sampleDocument()
{
    dd::DesignDescription description;
    dd::DesignGraph first;
    dd::DesignGraph second;
    dd::DesignObject bracket, bolt, nut, loose;
    description.id("d-1").name("Sample \"quoted\" \xC3\xA9");
    first.creatingService("modeler");
    bracket.displayName("Bracket").metadata("material", "steel").metadata("material", "again");
    bolt.relativePath("parts/bolt.step");
    bracket.reference(bolt).reference("uses", bolt).addReferenceMetadata("uses", bolt, "quantity", "4");
    bolt.reference("fits", nut).reference(loose);
    first.designObject(bracket).designObject(bolt).rootDesignObject(bracket);
    second.designObject(nut).rootDesignObject(nut);
    description.designGraph(first).designGraph(second);
    return numberedFromOne(write(description));
}

ddtool::Findings check(std::string const &bytes)
{
    std::string padded(bytes);
    ddtool::Facts facts;
    return ddtool::checkDocument(padded, facts);
}

std::string listed(ddtool::Findings const &findings)
{
    std::string text;
    for (ddtool::Finding const &f : findings.all())
        text += (f.severity == ddtool::Severity::error ? "error " : "note ") + f.pointer + ": " + f.reason + "\n";
    return text;
}

} // namespace

TEST(ReaderCheck, WhatTheLibraryWritesHasNoErrorAndANoteForAnObjectInNoGraph)
{
    std::string const document = sampleDocument();
    ddtool::Findings const findings = check(document);
    EXPECT_EQ(findings.errors(), 0u) << listed(findings) << document;
    ASSERT_EQ(findings.notes(), 1u) << listed(findings);
    EXPECT_EQ(findings.all()[0].pointer, "/designDescription/designGraphs/0/designObjects/1/references/1/ids/0");
    EXPECT_EQ(findings.all()[0].reason, "no design object in the document has id 4");
}

TEST(ReaderCheck, EachDepartureIsCaughtAtItsPointer)
{
    std::string const document = maskDates(sampleDocument());
    std::string const object0 = "/designDescription/designGraphs/0/designObjects/0";
    struct Case {
        char const *what;
        std::string from; // replaced once, the first time it stands
        std::string to;
        std::string pointer;
        std::string reason; // a part of it
    };
    Case const cases[] = {
        {"a member out of order", R"("id":1,"version":0)", R"("version":0,"id":1)", object0 + "/id", "out of order"},
        {"a member missing", R"("about":"",)", "", object0, "\"about\" is missing"},
        {"a member extra", R"("shareInfo":null,)", R"("shareInfo":null,"colour":"red",)", object0 + "/colour",
         "does not have"},
        {"a member twice", R"("about":"",)", R"("about":"","about":"",)", object0 + "/about", "given twice"},
        {"a wrong type", R"("version":0)", R"("version":"0")", object0 + "/version", "should be an integer"},
        {"a null that is not", R"("shareInfo":null)", R"("shareInfo":{})", object0 + "/shareInfo", "should be null"},
        {"a misspelt null", R"("shareInfo":null)", R"("shareInfo":nNull)", object0 + "/shareInfo",
         "where a value should stand"},
        {"an id out of range", R"({"id":1,)", R"({"id":2147483648,)", object0 + "/id", "signed 32-bit"},
        {"a version out of range", R"("version":0)", R"("version":-1)", object0 + "/version", "unsigned 32-bit"},
        {"a number not as the library writes it", R"("version":0)", R"("version":0.0)", object0 + "/version",
         "not an integer"},
        {"a thousand digits", R"("version":0)", "\"version\":" + std::string(1000, '9'), object0 + "/version",
         "unsigned 32-bit"},
        {"a dangling root", R"("rootIds":[1])", R"("rootIds":[1,99])", "/designDescription/designGraphs/0/rootIds/1",
         "has id 99"},
        {"a relationship outside its entry's ids", R"("relationships":[{"id":2)", R"("relationships":[{"id":3)",
         object0 + "/references/1/relationships/0/id", "not among the entry's"},
        {"two entries of one type", R"({"type":"uses")", R"({"type":"x-ref")", object0 + "/references/1/type",
         "one entry per type"},
        {"two relationships for one target", R"("metadata":{"quantity":"4"}})",
         R"("metadata":{"quantity":"4"}},{"id":2,"metadata":{"q":"5"}})", object0 + "/references/1/relationships/1/id",
         "keeps one"},
        {"an id given twice", R"({"id":2,"version")", R"({"id":1,"version")",
         "/designDescription/designGraphs/0/designObjects/1/id", "given to another design object too"},
        {"a day that February 2019 has not", R"("creationDate":"2019-05-23)", R"("creationDate":"2019-02-29)",
         "/designDescription/designGraphs/0/creationDate", "YYYY-MM-DD"},
        {"an escape the library does not write", "parts/bolt", "parts\\/bolt",
         "/designDescription/designGraphs/0/designObjects/1/relativePath", "escape"},
        {"a wrong constant", R"("version":"0.1")", R"("version":"0.2")", "/version", "should be \"0.1\""},
        {"whitespace", R"("rootIds":[1])", R"("rootIds": [1])", "/designDescription/designGraphs/0/rootIds",
         "whitespace"},
        {"an empty array that is not", R"("designObjectRefs":[])", R"("designObjectRefs":[1])",
         "/designDescription/designGraphs/0/designObjectRefs/0", "always empty"},
        {"not JSON", R"("about":"")", R"("about":"" "x")", object0 + "/about", "where ',' or '}' should stand"},
        {"invalid UTF-8", "Bracket",
         "Br\xC3\x28"
         "cket",
         object0 + "/displayName", "not UTF-8"},
        {"a raw control character", "Bracket",
         "Bra\x01"
         "cket",
         object0 + "/displayName", "control character"},
    };
    for (Case const &c : cases) {
        std::string broken = document;
        std::size_t const at = broken.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        broken.replace(at, c.from.size(), c.to);
        ddtool::Findings const findings = check(broken);
        bool found = false;
        for (ddtool::Finding const &f : findings.all())
            found = found || (f.pointer == c.pointer && f.reason.find(c.reason) != std::string::npos);
        EXPECT_TRUE(found) << c.what << ":\n" << listed(findings);
        // Only the dangling root is a note; everything else is an error.
        EXPECT_EQ(findings.errors() == 0, c.reason == "has id 99") << c.what << ":\n" << listed(findings);
    }
}

TEST(ReaderCheck, TruncatedAndOddFilesAreFindingsAtTheirPlace)
{
    std::string const document = sampleDocument();
    struct Case {
        char const *what;
        std::string bytes;
        std::string reason;
    };
    Case const cases[] = {
        {"the empty file", "", "empty"},
        {"a scalar", "42", "not a JSON object"},
        {"a million levels", std::string(1000000, '['), "nested deeper than 1024"},
        {"a trailing line end", document + "\n", "line end"},
        {"more after the end", document + "{}", "more follows"},
    };
    for (Case const &c : cases) {
        ddtool::Findings const findings = check(c.bytes);
        EXPECT_NE(listed(findings).find(c.reason), std::string::npos) << c.what << ":\n" << listed(findings);
    }
    // Cut at every length: always an error, never a crash.
    for (std::size_t length = 0; length < document.size(); ++length) {
        ddtool::Findings const findings = check(document.substr(0, length));
        ASSERT_GT(findings.errors(), 0u) << "cut at " << length;
        EXPECT_LE(findings.all().back().offset, length) << "cut at " << length << ":\n" << listed(findings);
    }
}

// What a reading kept of ids, in the file's order, for comparing readings.
std::string keptIds(ddtool::Facts facts)
{
    std::sort(facts.objectIds.begin(), facts.objectIds.end(),
              [](auto const &a, auto const &b) { return a.offset < b.offset; });
    std::sort(facts.idUses.begin(), facts.idUses.end(),
              [](auto const &a, auto const &b) { return a.offset < b.offset; });
    std::ostringstream out;
    for (auto const &id : facts.objectIds)
        out << "object " << id.id << " @" << id.offset << " " << id.graph << "/" << id.object << "\n";
    for (auto const &use : facts.idUses)
        out << "use " << use.id << " @" << use.offset << " " << use.graph << "/" << use.object << "/" << use.entry
            << "/" << use.index << (use.root ? " root" : "") << "\n";
    return out.str();
}

// A document of many batches of design objects, in three graphs (one of
// them empty), objects small and large, with references to an object in no
// graph from roots of the first and the last graph and from an object deep
// in the last graph: read in
// pieces by any number of threads, it gives the very findings, and keeps
// the very ids, that reading it whole gives.
TEST(ReaderCheck, ThePiecesGiveWhatTheWholeGives)
{
    dd::DesignDescription description;
    dd::DesignGraph first, empty, last;
    std::vector<std::unique_ptr<dd::DesignObject>> objects;
    dd::DesignObject loose;
    for (int i = 0; i < 60; ++i) {
        objects.push_back(std::make_unique<dd::DesignObject>());
        // Mostly 100 KiB, some objects past a batch's size alone.
        std::size_t const size = i % 7 == 3 ? std::size_t{3} << 19 : std::size_t{100} << 10;
        objects.back()->displayName(std::string(size, static_cast<char>('a' + i % 26)).c_str());
        if (i > 0)
            objects[static_cast<std::size_t>(i) - 1]->reference(*objects.back());
        (i < 25 ? first : last).designObject(*objects.back());
    }
    objects[47]->reference(loose).addReferenceMetadata(loose, "k", "v");
    first.rootDesignObject(*objects.front()).rootDesignObject(loose);
    last.rootDesignObject(*objects[30]).rootDesignObject(loose);
    description.designGraph(first).designGraph(empty).designGraph(last);
    std::string const document = write(description);
    std::string padded(document);

    ddtool::Facts whole;
    whole.keepModel = true; // reads the document whole
    ddtool::Findings const all = ddtool::checkDocument(padded, whole);
    // The roots and the reference that name the loose object.
    ASSERT_EQ(all.all().size(), 3u) << listed(all);
    EXPECT_NE(all.all()[1].pointer.find("/designGraphs/2/rootIds/1"), std::string::npos) << listed(all);
    EXPECT_NE(all.all()[2].pointer.find("/designGraphs/2/designObjects/22/references/0/ids/1"), std::string::npos)
        << listed(all);
    EXPECT_EQ(whole.objectIds.size(), 60u);
    // No threads counts as one.
    for (unsigned jobs : {0u, 1u, 3u, 8u}) {
        ddtool::Facts inPieces;
        ddtool::Findings pieces;
        ASSERT_TRUE(ddtool::checkInPieces(padded, pieces, inPieces, jobs)) << jobs << " threads";
        pieces.finish(padded.data(), padded.size());
        EXPECT_EQ(listed(pieces), listed(all)) << jobs << " threads";
        ASSERT_EQ(pieces.all().size(), all.all().size()) << jobs << " threads";
        for (std::size_t i = 0; i < all.all().size(); ++i) {
            EXPECT_EQ(pieces.all()[i].offset, all.all()[i].offset);
            EXPECT_EQ(pieces.all()[i].column, all.all()[i].column);
        }
        EXPECT_EQ(keptIds(inPieces), keptIds(whole)) << jobs << " threads";
    }
}

// A design object with runs of relationships far longer than a batch (of
// the small pieces taken here), in two entries, the relationships of one
// with metadata of a "type" key, as an entry begins: the runs' middles are
// read apart, and what stands in them is judged as reading the object whole
// judges it: a departure among them makes the pieces give way to the whole.
TEST(ReaderCheck, LongRunsOfRelationshipsReadApartAreJudgedAsAWhole)
{
    dd::DesignDescription description;
    dd::DesignGraph graph;
    dd::DesignObject hub;
    std::vector<std::unique_ptr<dd::DesignObject>> parts;
    graph.designObject(hub).rootDesignObject(hub);
    for (int i = 0; i < 3000; ++i) {
        parts.push_back(std::make_unique<dd::DesignObject>());
        std::string const id = std::to_string(i + 2);
        hub.reference(*parts.back()).addReferenceMetadata(*parts.back(), "quantity", id.c_str());
        if (i < 2000)
            hub.reference("uses", *parts.back()).addReferenceMetadata("uses", *parts.back(), "type", id.c_str());
        graph.designObject(*parts.back());
    }
    description.designGraph(graph);
    std::string const document = write(description);
    ddtool::PieceSizes const sizes{4096, 16384};

    // Ids go on from those of objects made before; the hub's is the first.
    std::size_t const firstId = document.find(R"("designObjects":[{"id":)") + 23;
    int const hubId = std::stoi(document.substr(firstId, 12));
    // The id of the n-th object made here, the hub being the first; n is
    // also the text of the part's relationship metadata.
    auto const id = [&](int n) { return std::to_string(hubId + n - 1); };
    auto const relationship = [&](int n, char const *key) {
        return R"({"id":)" + id(n) + R"(,"metadata":{")" + key + R"(":")" + std::to_string(n) + R"("}})";
    };
    auto const start = [&](int n, char const *key) { return R"({"id":)" + id(n) + R"(,"metadata":{")" + key + "\""; };
    using Edits = std::vector<std::pair<std::string, std::string>>; // the first of each replaced
    struct Case {
        char const *what;
        Edits edits;
        char const *says; // in the whole reading's findings; "" when clean
    };
    Case const cases[] = {
        {"as written", {}, ""},
        {"two targets out of order",
         {{relationship(1500, "quantity") + "," + relationship(1501, "quantity"),
           relationship(1501, "quantity") + "," + relationship(1500, "quantity")}},
         ""},
        {"a target not among the ids",
         {{start(1500, "quantity"), R"({"id":2000000000,"metadata":{"quantity")"}},
         "not among the entry's"},
        {"two for one target in the middle",
         {{start(1500, "quantity"), start(1501, "quantity")}},
         "a second relationship"},
        {"two for one target that the ids give twice",
         {{"," + id(1500) + "," + id(1501) + ",", "," + id(1501) + "," + id(1501) + ","},
          {start(1500, "quantity"), start(1501, "quantity")}},
         "a second relationship"},
        {"one in the middle for the first's target",
         {{start(1700, "quantity"), start(2, "quantity")}},
         "a second relationship"},
        {"two for one target far apart in a run", {{start(500, "type"), start(1800, "type")}}, "a second relationship"},
        {"metadata that is no text",
         {{relationship(1500, "quantity"), R"({"id":)" + id(1500) + R"(,"metadata":{"quantity":1}})"}},
         "should be a text"},
        {"not JSON in the middle",
         {{relationship(1500, "quantity"), R"({"id":)" + id(1500) + R"(,"metadata":{"quantity":"1"}])"}},
         "should stand"},
    };
    for (Case const &c : cases) {
        std::string bytes = document;
        for (auto const &[from, to] : c.edits) {
            std::size_t const at = bytes.find(from);
            ASSERT_NE(at, std::string::npos) << c.what;
            bytes.replace(at, from.size(), to);
        }
        std::string padded(bytes);
        ddtool::Facts whole;
        whole.keepModel = true; // reads the document whole
        ddtool::Findings const all = ddtool::checkDocument(padded, whole);
        // One thread reads its batches in the file's buffer, several read
        // copies.
        for (unsigned jobs : {1u, 4u}) {
            ddtool::Facts inPieces;
            ddtool::Findings pieces;
            ddtool::PieceCounts counts;
            bool const read = ddtool::checkInPieces(padded, pieces, inPieces, jobs, sizes, &counts);
            pieces.finish(padded.data(), padded.size());
            EXPECT_EQ(std::string_view(padded.data(), padded.size()), bytes) << c.what << ", put back";
            // A run an entry, each of several chunks.
            EXPECT_EQ(counts.runs, 2u) << c.what;
            EXPECT_GE(counts.chunks, 9u) << c.what;
            if (*c.says == '\0') {
                EXPECT_EQ(all.all().size(), 0u) << c.what << ":\n" << listed(all);
                EXPECT_TRUE(read) << c.what << ", " << jobs << " threads";
                EXPECT_EQ(listed(pieces), listed(all)) << c.what;
                EXPECT_EQ(inPieces.relationships, 5000u) << c.what;
                EXPECT_EQ(inPieces.metadataPairs, 5000u) << c.what;
            } else {
                EXPECT_NE(listed(all).find(c.says), std::string::npos) << c.what << ":\n" << listed(all);
                EXPECT_FALSE(read) << c.what << ", " << jobs << " threads:\n" << listed(pieces);
            }
        }
    }
}

// The word-at-a-time counts against a byte loop, at every length up to a few
// words past the sixteen-byte steps and at every byte value.
TEST(ReaderCheck, PlacesOfANeedleAgreeWithAByteLoop)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, 1u << 20);
    for (std::string_view const needle : {std::string_view(R"(},{"id":)"), std::string_view("aa")}) {
        for (std::size_t length = 0; length < 70; ++length) {
            // The needle, the needle with a byte changed, or one of its bytes.
            std::string text;
            while (text.size() < length) {
                std::string piece(needle);
                std::size_t const kind = pick(random) % 3;
                if (kind == 1)
                    piece[pick(random) % needle.size()] = needle[pick(random) % needle.size()];
                else if (kind == 2)
                    piece = std::string(1, needle[pick(random) % needle.size()]);
                text += piece;
            }
            text.resize(length);
            for (std::size_t begin = 0; begin <= length; ++begin) {
                for (std::size_t end = begin; end <= length; ++end) {
                    std::vector<std::size_t> expected, found;
                    for (std::size_t at = begin; at < end && at + needle.size() <= length; ++at) {
                        if (text.compare(at, needle.size(), needle) == 0)
                            expected.push_back(at);
                    }
                    velmarin::quillmesh::designdescription::loader::forEachPlace(
                        text, begin, end, needle, [&](std::size_t at) { found.push_back(at); });
                    ASSERT_EQ(found, expected) << needle << " in " << text << " [" << begin << ", " << end << ")";
                    ASSERT_EQ(ddtool::firstPlace(text, begin, end, needle),
                              expected.empty() ? std::string_view::npos : expected.front())
                        << needle << " in " << text << " [" << begin << ", " << end << ")";
                }
            }
        }
    }
}

// A reference entry's members in every order: the out-of-order ones are one
// error each, and the relationship's target is judged against the ids
// wherever they stand.
TEST(ReaderCheck, AnEntrysMembersInAnyOrderAreJudgedOnce)
{
    std::string const document = sampleDocument();
    std::string const entry = R"({"type":"uses","ids":[2],"relationships":[{"id":2,"metadata":{"quantity":"4"}}]})";
    std::string const members[] = {R"("type":"uses")", R"("ids":[2])",
                                   R"("relationships":[{"id":2,"metadata":{"quantity":"4"}}])"};
    std::size_t const at = document.find(entry);
    ASSERT_NE(at, std::string::npos) << document;
    int order[] = {0, 1, 2};
    do {
        std::string const reordered = "{" + members[order[0]] + "," + members[order[1]] + "," + members[order[2]] + "}";
        std::string broken = document;
        broken.replace(at, entry.size(), reordered);
        ddtool::Findings const findings = check(broken);
        std::string const what = reordered + ":\n" + listed(findings);
        std::size_t inversions = 0;
        for (int i = 0; i < 3; ++i) {
            for (int j = i + 1; j < 3; ++j)
                inversions += order[i] > order[j] ? 1 : 0;
        }
        EXPECT_EQ(listed(findings).find("not among"), std::string::npos) << what;
        EXPECT_EQ(findings.errors() == 0, inversions == 0) << what;
        EXPECT_LE(findings.errors(), 2u) << what;
    } while (std::next_permutation(order, order + 3));
}

// A skeleton that is the bulk of the file (here a creating service of
// 3 MiB) is read in the file's own buffer, the design objects moved out
// meanwhile: the findings are those of the whole reading, and the bytes are
// as they were afterwards, whether the pieces read clean or not.
TEST(ReaderCheck, ASkeletonThatIsTheBulkIsReadInPlaceAndPutBack)
{
    dd::DesignDescription description;
    dd::DesignGraph first, second;
    dd::DesignObject bracket, bolt, nut;
    first.creatingService(std::string(std::size_t{3} << 20, 's').c_str());
    bracket.reference(bolt);
    first.designObject(bracket).designObject(bolt).rootDesignObject(bracket);
    second.designObject(nut).rootDesignObject(nut).creatingService("small");
    description.designGraph(first).designGraph(second);
    std::string const document = write(description);
    std::string const broken = [&] {
        std::string bytes = document;
        bytes.replace(bytes.find(R"("creatingService":"small")"), 25, R"("creatingService":"small","x":1)");
        return bytes;
    }();
    for (bool const clean : {true, false}) {
        std::string const &bytes = clean ? document : broken;
        std::string padded(bytes);
        ddtool::Facts whole;
        whole.keepModel = true;
        ddtool::Findings const all = ddtool::checkDocument(padded, whole);
        ddtool::Facts inPieces;
        ddtool::Findings pieces;
        bool const read = ddtool::checkInPieces(padded, pieces, inPieces, 2);
        EXPECT_EQ(std::string_view(padded.data(), padded.size()), bytes);
        EXPECT_EQ(read, clean);
        if (read) {
            pieces.finish(padded.data(), padded.size());
            EXPECT_EQ(listed(pieces), listed(all));
            EXPECT_EQ(keptIds(inPieces), keptIds(whole));
        } else {
            EXPECT_NE(listed(all).find("/designGraphs/1/x: a member that this object does not have"), std::string::npos)
                << listed(all);
        }
        // And through checkDocument, which falls back to the whole reading.
        ddtool::Facts facts;
        EXPECT_EQ(listed(ddtool::checkDocument(padded, facts, 2)), listed(all));
        EXPECT_EQ(std::string_view(padded.data(), padded.size()), bytes);
    }
}

// Past the limit of a kind the first of the file's order are listed, the
// last listed says how many more there are, and the counts are those of a
// reading without a limit: also where the bytes stop being JSON after some
// of those left out, which are then dropped by reading again.
TEST(ReaderCheck, FindingsPastTheLimitOfAKindAreCountedAndTheFirstListed)
{
    std::string const frame = maskDates(sampleDocument());
    std::size_t const at = frame.find(R"("designObjects":[)") + 17;
    std::string empties;
    for (int i = 0; i < 300; ++i)
        empties += "{},";
    struct Case {
        char const *what;
        std::string bytes;
    };
    Case const cases[] = {
        {"JSON throughout", std::string(frame).insert(at, empties)},
        // Not JSON from the leading zero on: what stands after it is no
        // finding.
        {"not JSON in the middle", std::string(frame).insert(at, empties + R"({"about":01},)" + empties)},
    };
    for (Case const &c : cases) {
        std::string padded(c.bytes);
        ddtool::Facts facts;
        ddtool::Findings const all = ddtool::checkDocument(padded, facts, 1, 0);
        for (std::size_t limit : {1u, 7u, 100u}) {
            ddtool::Facts limitedFacts;
            ddtool::Findings const limited = ddtool::checkDocument(padded, limitedFacts, 1, limit);
            EXPECT_EQ(limited.errors(), all.errors()) << c.what << ", " << limit;
            EXPECT_EQ(limited.notes(), all.notes()) << c.what << ", " << limit;
            std::vector<ddtool::Finding> missing, allMissing;
            for (ddtool::Finding const &f : limited.all())
                if (f.kind == ddtool::Kind::memberMissing)
                    missing.push_back(f);
            for (ddtool::Finding const &f : all.all())
                if (f.kind == ddtool::Kind::memberMissing)
                    allMissing.push_back(f);
            ASSERT_EQ(missing.size(), limit) << c.what;
            for (std::size_t i = 0; i < limit; ++i)
                EXPECT_EQ(missing[i].offset, allMissing[i].offset) << c.what << ", " << limit;
            EXPECT_EQ(missing.back().more, allMissing.size() - limit) << c.what << ", " << limit;
            EXPECT_NE(missing.back().reason.find("; and " + std::to_string(allMissing.size() - limit) + " more"),
                      std::string::npos)
                << missing.back().reason;
        }
    }
}
