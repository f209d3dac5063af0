// The handles over the C interface: failures the classes ignore become
// exceptions, a failed write a false with the system's code in errno, and
// a handle's move hands its C handle on.

#include "TestSupport.h"

#include <designdescription/dd.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

namespace portable = velmarin::quillmesh::designdescription::portable;
using namespace testsupport;

namespace {

// The file name is fixed, so a second call with the same folder replaces the first call's file.
// With the dates masked, two results can be compared as plain strings.
std::string written(portable::DesignDescription &description, TempDir const &folder)
{
    std::string const path = (folder / "p.json").string();
    // An EXPECT and not an ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value; after a failed write the read below still runs.
    EXPECT_TRUE(description.toJson(path)) << portable::lastErrorMessage();
    return maskDates(readFile(path));
}

// The cause needs to be only a part of the message. An exception of a type unrelated to
// portable::Error is not caught here and fails the test through gtest.
template <typename Call>
void expectError(Call call, dd_status code, char const *cause)
{
    try {
        call();
        ADD_FAILURE() << "no exception; expected: " << cause;
    } catch (portable::Error const &error) {
        EXPECT_EQ(error.code(), code);
        EXPECT_NE(std::string(error.what()).find(cause), std::string::npos) << error.what();
    }
}

TEST(Portable, MisusesAndBadArgumentsThrow)
{
    portable::DesignDescription description;
    portable::DesignGraph graph;
    portable::DesignObject object;
    portable::DesignObject target;
    graph.designObject(object);
    description.designGraph(graph);
    expectError([&] { graph.designObject(object); }, DD_E_MISUSE, "attached already");
    expectError([&] { description.designGraph(graph); }, DD_E_MISUSE, "attached already");
    // Nothing refers to the target yet; the similar call further down is accepted because the
    // reference is made first.
    expectError([&] { object.addReferenceMetadata(target, "k", "v"); }, DD_E_MISUSE, "not referenced");
    expectError([&] { object.displayName(static_cast<char const *>(nullptr)); }, DD_E_ARGUMENT, "a text is null");
    TempDir folder;
    // Taken after the refused calls, as the baseline for the change that follows. The object is
    // already attached through its graph, so a differing second write shows that later changes to
    // an attached object still reach the document.
    std::string const before = written(description, folder);
    object.reference("uses", target).addReferenceMetadata("uses", target, std::string("k"), std::string("v"));
    EXPECT_NE(written(description, folder), before);
}

TEST(Portable, TextsStopAtTheirFirstNulAsTheClassesDo)
{
    portable::DesignDescription description;
    TempDir folder;
    // The length is given because the text is 3 + 1 + 4 = 8 characters; without it std::string
    // itself would stop at the NUL and the handle would never see the rest.
    description.name(std::string("cut\0here", 8)).id("design");
    EXPECT_NE(written(description, folder).find(R"("id":"design","name":"cut",)"), std::string::npos);
}

#if !defined(_WIN32)
// errno is set whenever toJson() is false, a failure of no system call
// included.
TEST(Portable, AMovedFromHandleWritesNothingAndSetsErrno)
{
    portable::DesignDescription description;
    portable::DesignDescription const taken(std::move(description));
    TempDir folder;
    std::string const path = (folder / "moved.json").string();
    // A value other than the expected one, so that EINVAL below can only have been set by the
    // call.
    errno = EEXIST;
    EXPECT_FALSE(description.toJson(path)); // NOLINT(bugprone-use-after-move): what is tested
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(fs::exists(path));
}
#endif

TEST(Portable, AFailedWriteIsFalseWithErrno)
{
    portable::DesignDescription description;
    TempDir folder;
    errno = 0;
    // The folder "missing" is never created, so the path fails at its directory and not at the
    // file.
    EXPECT_FALSE(description.toJson((folder / "missing" / "p.json").string()));
#if defined(_WIN32)
    EXPECT_EQ(portable::lastOsError(), 3); // ERROR_PATH_NOT_FOUND
#else
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(portable::lastOsError(), ENOENT);
#endif
    EXPECT_EQ(portable::lastErrorCode(), DD_E_WRITE);
    // A failed write does not put the description itself into an error state.
    EXPECT_TRUE(description.ok());
}

TEST(Portable, AMoveHandsTheHandleOn)
{
    portable::DesignObject first;
    // Kept as a raw pointer before the move, since afterwards the first handle holds null and
    // there would be nothing to compare with.
    dd_object *const handle = first.handle();
    portable::DesignObject second(std::move(first));
    EXPECT_EQ(second.handle(), handle);
    EXPECT_EQ(first.handle(), nullptr); // NOLINT(bugprone-use-after-move): what a move leaves is the point
    expectError([&] { first.displayName("x"); }, DD_E_ARGUMENT, "the handle is null");

    portable::DesignGraph graph;
    portable::DesignGraph other;
    // Move assignment, onto a handle that already has a graph of its own; the lines below then use
    // the graph it took over.
    other = std::move(graph);
    other.designObject(second).rootDesignObject(second);
    portable::DesignDescription description;
    description.designGraph(other);
    TempDir folder;
    std::string const document = written(description, folder);
    EXPECT_EQ(document.find(R"("rootIds":[])"), std::string::npos) << document;
    EXPECT_EQ(document.find(R"("designObjects":[])"), std::string::npos) << document;
}

} // namespace

TEST(Portable, ReadsADocumentBackThroughViewsAndRanges)
{
    TempDir folder;
    // The nut is referenced by the bolt but never added to the graph, which is what the note and
    // the unresolved id below depend on.
    portable::DesignObject bracket, bolt, nut;
    portable::DesignGraph graph;
    portable::DesignDescription description;
    description.name("Bracket \"assembly\"");
    bracket.displayName("Bracket").metadata("k", "v").metadata("k", "w");
    // The bolt is referenced twice, once without a type, which reads back as "x-ref", and once as
    // "uses"; only the second carries metadata.
    bracket.reference(bolt).reference("uses", bolt).addReferenceMetadata("uses", bolt, "quantity", "4");
    bolt.displayName("Bolt").reference(nut);
    graph.designObject(bracket).designObject(bolt).rootDesignObject(bracket);
    description.designGraph(graph);
    std::string const path = (folder / "r.json").string();
    ASSERT_TRUE(description.toJson(path));

    portable::Document const document = portable::Document::open(path);
    EXPECT_EQ(document.name(), "Bracket \"assembly\"");
    std::string seen;
    for (portable::GraphView const graphView : document.designGraphs()) {
        for (portable::ObjectView const object : graphView.designObjects()) {
            seen += std::string(object.displayName()) + ":";
            for (portable::Pair const pair : object.metadata())
                seen += " " + std::string(pair.key) + "=" + std::string(pair.value);
            for (portable::Reference const reference : object.references()) {
                seen += " " + std::string(reference.type());
                // Ids are resolved through the document, so a reference to an object outside it
                // yields no target: the bolt's line shows "x-ref" with no ">" after it.
                for (portable::ObjectView const target : portable::targets(document.handle(), reference))
                    seen += ">" + std::string(target.displayName());
                // Taking the first metadata entry relies on each relationship having one; here
                // only the "uses" reference prints any.
                for (portable::Relationship const relationship : reference.relationships())
                    seen += " (" + std::string(relationship.metadata()[0].key) + ")";
            }
            for (portable::Referrer const referrer : object.referrers())
                seen +=
                    " <" + std::string(referrer.object.displayName()) + "/" + std::string(referrer.reference.type());
            seen += "\n";
        }
    }
    // The repeated key "k" keeps both values in order, and the bracket appears twice as the bolt's
    // referrer, once for each type of reference.
    EXPECT_EQ(seen,
              "Bracket: k=v k=w x-ref>Bolt uses>Bolt (quantity)\n"
              "Bolt: x-ref <Bracket/x-ref <Bracket/uses\n");
    // The nut is in no graph: a note, and no object of the document.
    ASSERT_EQ(document.notes().size(), 1u);
    EXPECT_NE(document.notes()[0].reason.find("no design object"), std::string_view::npos);
    // Index 1 is the bolt, as objects come back in the order they were added to the graph.
    portable::ObjectView const boltView = document.designObjects()[1];
    // The reference keeps the nut's id although no object answers to it, so a lookup has to be
    // checked before it is dereferenced.
    EXPECT_FALSE(document.object(boltView.references()[0].ids()[0]).has_value());
    ASSERT_TRUE(document.object(boltView.id()).has_value());
    EXPECT_EQ(document.object(boltView.id())->displayName(), "Bolt");

    // A refused document throws its first finding; a missing file the
    // system's code.
    try {
        portable::Document::fromBytes(R"({"name":"x","version":"0.1","designDescription":{}})");
        ADD_FAILURE() << "no exception";
    } catch (portable::FormatError const &error) {
        EXPECT_EQ(error.code(), DD_E_FORMAT);
        EXPECT_EQ(error.pointer(), "/name");
        EXPECT_EQ(error.reason(), "should be \"Velmarin Design Description\"");
        // Offsets count from 0 and columns from 1: the brace, the six characters of the quoted key
        // and the colon take offsets 0 to 7, so the value starts at offset 8, column 9.
        EXPECT_EQ(error.offset(), 8u);
        EXPECT_EQ(error.column(), 9u);
    }
    try {
        portable::Document::open((folder / "missing.json").string());
        ADD_FAILURE() << "no exception";
    } catch (portable::ReadError const &error) {
        EXPECT_EQ(error.code(), DD_E_READ);
        // Needs no branch for Windows: the folder exists and only the file is missing, and
        // ERROR_FILE_NOT_FOUND is 2, the same number as ENOENT.
        EXPECT_EQ(error.osError(), ENOENT);
    }
}
