// References and relationships: one entry per type, ids in call order,
// one relationship per target, metadata dropped for unreferenced targets.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

using Operations =
    std::function<void(dd::DesignObject &a, dd::DesignObject &t1, dd::DesignObject &t2, dd::DesignObject &t3)>;

// One row of the table below. The operations are plain lambdas over the four objects, so a row
// states its calls and the exact text expected, and the text holds placeholders because the ids
// are known only after writing.
struct Case {
    char const *what;
    Operations operations;
    // The "references" of a, with $a, $1, $2, $3 for the ids of a, t1, t2, t3.
    char const *references;
};

// The "references" of the one object, with empty metadata, of one graph.
std::string referencesOfOnlyObject(std::string const &graphs)
{
    // The cut rests on the layout: "references" is followed by the object's own empty metadata,
    // then by the brackets that close the object, the list and the graph. The front marker is
    // searched from the start and the back one from the end, so what lies between may hold
    // metadata of its own.
    std::string const start = R"("references":)";
    std::string const end = R"(,"metadata":{}}]})";
    auto const from = graphs.find(start);
    auto const to = graphs.rfind(end);
    // A function that returns a value cannot use the ASSERT macros, so the failure is recorded
    // here and the same condition is tested again to leave before substr gets a position of npos.
    EXPECT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << graphs;
    if (from == std::string::npos || to == std::string::npos || from >= to)
        return std::string();
    // With from at 100 and to at 150, the 13 characters of the front marker are skipped and 37 are
    // returned. The back marker starts with a comma, which the front one lacks, so the two cannot
    // overlap and the length cannot wrap below zero.
    return graphs.substr(from + start.size(), to - from - start.size());
}

// Runs the operations on fresh objects and returns a's "references" with
// the ids put back as placeholders. The ids are learnt from "rootIds".
std::string referencesAfter(Operations const &operations)
{
    // Fresh objects for each call, so that no entry made by one row can show up in the next.
    dd::DesignObject a;
    dd::DesignObject t1;
    dd::DesignObject t2;
    dd::DesignObject t3;
    operations(a, t1, t2, t3);
    dd::DesignDescription description;
    dd::DesignGraph graph;
    // Only a is added as an object, which referencesOfOnlyObject depends on. The targets are named
    // as roots just to get their ids printed, and the order of the root calls is the order in
    // which the ids are captured below.
    graph.designObject(a).rootDesignObject(a).rootDesignObject(t1).rootDesignObject(t2).rootDesignObject(t3);
    description.designGraph(graph);
    std::string const graphs = graphsOf(write(description));

    std::smatch roots;
    // Exactly four ids must be listed; another count is reported as a failure. The match keeps
    // iterators into graphs, so that string has to stay alive and unchanged while roots is used.
    if (!std::regex_search(graphs, roots, std::regex(R"re("rootIds":\[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\])re"))) {
        ADD_FAILURE() << graphs;
        return std::string();
    }
    std::string references = referencesOfOnlyObject(graphs);
    char const *const names[] = {"$a", "$1", "$2", "$3"};
    for (int i = 0; i < 4; ++i) {
        // An id counts only between a bracket, comma or colon and a closing character, so id 1 is
        // not found inside 12, nor in the quoted value "1". The character after it is looked at
        // but not consumed: in [5,5] the comma must still be there to start the second match.
        std::regex const id("([\\[,:])" + roots[i + 1].str() + "(?=[,\\]}])");
        // For i = 2 the replacement text is "$1$$2": the captured character goes back, "$$" gives
        // one dollar sign, and the 2 completes the placeholder. A later pass for an id of 2 leaves
        // it alone, because a dollar sign now stands before the digit.
        references = std::regex_replace(references, id, std::string("$1") + "$$" + (names[i] + 1));
    }
    return references;
}

} // namespace

// Each row goes through referencesAfter and is compared as whole text, so the order of members,
// and the absence of "relationships" where no metadata applied, are checked as well as the ids.
TEST(References, BuildOneEntryPerTypeAndOneRelationshipPerTarget)
{
    using O = dd::DesignObject;
    Case const cases[] = {
        {"a fresh reference makes one x-ref entry", [](O &a, O &t1, O &, O &) { a.reference(t1); },
         R"([{"type":"x-ref","ids":[$1]}])"},
        {"ids keep call order", [](O &a, O &t1, O &t2, O &) { a.reference(t1).reference(t2); },
         R"([{"type":"x-ref","ids":[$1,$2]}])"},
        {"a repeated target is listed twice", [](O &a, O &t1, O &, O &) { a.reference(t1).reference(t1); },
         R"([{"type":"x-ref","ids":[$1,$1]}])"},
        {"entries keep the order of their types' first use",
         [](O &a, O &t1, O &t2, O &t3) { a.reference("A", t1).reference("B", t2).reference("A", t3); },
         R"([{"type":"A","ids":[$1,$3]},{"type":"B","ids":[$2]}])"},
        {"types differing in case are different",
         [](O &a, O &t1, O &t2, O &) { a.reference("X-REF", t1).reference(t2); },
         R"([{"type":"X-REF","ids":[$1]},{"type":"x-ref","ids":[$2]}])"},
        {"the empty type is a type of its own", [](O &a, O &t1, O &, O &) { a.reference("", t1).reference(t1); },
         R"([{"type":"","ids":[$1]},{"type":"x-ref","ids":[$1]}])"},
        {"a type prints escaped", [](O &a, O &t1, O &, O &) { a.reference("q\"t", t1); },
         R"([{"type":"q\"t","ids":[$1]}])"},
        {"an object may reference itself", [](O &a, O &, O &, O &) { a.reference(a); },
         R"([{"type":"x-ref","ids":[$a]}])"},
        {"metadata without references is dropped", [](O &a, O &t1, O &, O &) { a.addReferenceMetadata(t1, "k", "v"); },
         "[]"},
        {"metadata under another type is dropped",
         [](O &a, O &t1, O &, O &) { a.reference("other", t1).addReferenceMetadata(t1, "k", "v"); },
         R"([{"type":"other","ids":[$1]}])"},
        {"metadata for a target not in the entry is dropped",
         [](O &a, O &t1, O &t2, O &) { a.reference(t1).addReferenceMetadata(t2, "k", "v"); },
         R"([{"type":"x-ref","ids":[$1]}])"},
        {"the first metadata adds relationships as the third member",
         [](O &a, O &t1, O &, O &) { a.reference(t1).addReferenceMetadata(t1, "quantity", "4"); },
         R"([{"type":"x-ref","ids":[$1],"relationships":[{"id":$1,"metadata":{"quantity":"4"}}]}])"},
        {"more metadata for the same target joins its relationship, keys repeated",
         [](O &a, O &t1, O &, O &) {
             // The second value must not overwrite the first: both pairs stay, in call order,
             // under one relationship.
             a.reference(t1).addReferenceMetadata(t1, "k", "1").addReferenceMetadata(t1, "k", "2");
         },
         R"([{"type":"x-ref","ids":[$1],"relationships":[{"id":$1,"metadata":{"k":"1","k":"2"}}]}])"},
        {"metadata for another target appends a relationship",
         [](O &a, O &t1, O &t2, O &) {
             // Metadata is given in the reverse order of the references, which shows that
             // relationships follow their first metadata call and not the order of ids.
             a.reference(t1).reference(t2).addReferenceMetadata(t2, "k", "2").addReferenceMetadata(t1, "k", "1");
         },
         R"([{"type":"x-ref","ids":[$1,$2],"relationships":[{"id":$2,"metadata":{"k":"2"}},)"
         R"({"id":$1,"metadata":{"k":"1"}}]}])"},
        {"a reference after relationships grows ids in place",
         [](O &a, O &t1, O &t2, O &) { a.reference(t1).addReferenceMetadata(t1, "k", "v").reference(t2); },
         R"([{"type":"x-ref","ids":[$1,$2],"relationships":[{"id":$1,"metadata":{"k":"v"}}]}])"},
        {"typed metadata selects its own entry",
         [](O &a, O &t1, O &, O &t3) {
             // t1 is in both entries, so the target alone cannot decide where the pair goes; the
             // entry of type A must stay without relationships.
             a.reference("A", t1).reference("B", t1).reference("B", t3).addReferenceMetadata("B", t1, "k", "v");
         },
         R"([{"type":"A","ids":[$1]},{"type":"B","ids":[$1,$3],"relationships":[{"id":$1,"metadata":{"k":"v"}}]}])"},
        {"a self reference takes metadata", [](O &a, O &, O &, O &) { a.reference(a).addReferenceMetadata(a, "", ""); },
         R"([{"type":"x-ref","ids":[$a],"relationships":[{"id":$a,"metadata":{"":""}}]}])"},
        {"the default type given as text joins the default's entry",
         [](O &a, O &t1, O &t2, O &) {
             // The type is a std::string built at run time, so its text equals the default's but
             // its address is another. Three separate spellings of one type must still end in one
             // entry.
             a.reference(std::string("x-ref"), t1)
                 .reference(t2)
                 .addReferenceMetadata(std::string("x-ref"), t2, "k", "v");
         },
         R"([{"type":"x-ref","ids":[$1,$2],"relationships":[{"id":$2,"metadata":{"k":"v"}}]}])"},
        {"the default's entry takes the default type given as text",
         [](O &a, O &t1, O &t2, O &) {
             // The same in the other order: here the default makes the entry and the text has to
             // find it.
             a.reference(t1).reference(std::string("x-ref"), t2).addReferenceMetadata(t1, "k", "v");
         },
         R"([{"type":"x-ref","ids":[$1,$2],"relationships":[{"id":$1,"metadata":{"k":"v"}}]}])"},
        {"a relationship whose first pair is escaped takes more pairs",
         [](O &a, O &t1, O &, O &) {
             // The first pair prints longer than it was given, as the quote and the line break are
             // escaped. Later pairs must still land inside the same metadata braces, even one with
             // an empty value.
             a.reference(t1)
                 .addReferenceMetadata(t1, "q\"k", "line\n")
                 .addReferenceMetadata(t1, "k", "v")
                 .addReferenceMetadata(t1, "t\tb", "");
         },
         R"([{"type":"x-ref","ids":[$1],"relationships":[{"id":$1,"metadata":{"q\"k":"line\n","k":"v","t\tb":""}}]}])"},
    };
    for (Case const &c : cases)
        EXPECT_EQ(referencesAfter(c.operations), c.references) << c.what;
}

TEST(References, TargetInNoGraphIsNamedByItsIdOnly)
{
    // The literal id 2 expected below belongs to the second object built, so a comes first.
    dd::DesignObject a;
    dd::DesignObject outside;
    outside.displayName("not in the document");
    a.reference(outside);
    dd::DesignDescription description;
    dd::DesignGraph graph;
    // outside is neither an object nor a root of the graph, so its id can reach the output only
    // through the reference.
    graph.designObject(a);
    description.designGraph(graph);
    std::string const bytes = write(description);
    EXPECT_NE(bytes.find(R"("references":[{"type":"x-ref","ids":[2]}])"), std::string::npos) << bytes;
    // The display name would appear if the reference had pulled the object itself into the
    // document.
    EXPECT_EQ(bytes.find("not in the document"), std::string::npos);
}

TEST(References, ManyTargetsAndTypesKeepCallOrderAndOneRelationshipPerTarget)
{
    // Enough targets and types to leave every small-size path of the
    // object's bookkeeping.
    constexpr int targetCount = 40;
    constexpr int typeCount = 12;
    dd::DesignObject a;
    std::vector<std::unique_ptr<dd::DesignObject>> targets;
    targets.reserve(targetCount);
    for (int i = 0; i < targetCount; ++i)
        targets.push_back(std::make_unique<dd::DesignObject>());
    // Ids are a's + 1 + i.
    for (int round = 0; round < 2; ++round) {
        // Two rounds put 80 ids into the x-ref entry, with each target twice, so the metadata
        // below meets repeated targets and must still make one relationship for each.
        for (int i = 0; i < targetCount; ++i)
            a.reference(*targets[i]);
    }
    // Runs over 39, 36, down to 0 and makes 14 relationships, in descending order while the ids
    // ascend.
    for (int i = targetCount - 1; i >= 0; i -= 3)
        a.addReferenceMetadata(*targets[i], "n", std::to_string(i).c_str());
    // Runs over 39, 33, down to 3. These seven targets already have a relationship from the loop
    // above, so the pair must join it.
    for (int i = targetCount - 1; i >= 0; i -= 6)
        a.addReferenceMetadata(*targets[i], "again", "1");
    for (int t = 0; t < typeCount; ++t) {
        std::string const type = "type-" + std::to_string(t);
        // Type t lists target t and then target 0; for t = 0 that is the same target twice,
        // printed as [2,2].
        a.reference(type.c_str(), *targets[t]).reference(type.c_str(), *targets[0]);
        a.addReferenceMetadata(type.c_str(), *targets[0], "t", type.c_str());
    }
    // The entry of type-3 holds targets 3 and 0 only, so this pair is dropped and the expected
    // text has no trace of it.
    a.addReferenceMetadata("type-3", *targets[5], "not", "referenced");

    std::string expected = R"([{"type":"x-ref","ids":[)";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < targetCount; ++i)
            expected += (round || i ? "," : "") + std::to_string(2 + i);
    }
    expected += R"(],"relationships":[)";
    for (int i = targetCount - 1; i >= 0; i -= 3) {
        // For i = 39 this adds {"id":41,"metadata":{"n":"39","again":"1"}}; for i = 36 it adds a
        // comma and {"id":38,"metadata":{"n":"36"}}, since 3 is not a multiple of 6.
        expected += (i == targetCount - 1 ? "" : ",") + std::string(R"({"id":)") + std::to_string(2 + i)
            + R"(,"metadata":{"n":")" + std::to_string(i) + '"'
            + ((targetCount - 1 - i) % 6 == 0 ? R"(,"again":"1")" : "") + "}}";
    }
    expected += "]}";
    for (int t = 0; t < typeCount; ++t) {
        std::string const type = "type-" + std::to_string(t);
        // For t = 3 the ids are [5,2] and the one relationship is that of id 2, with "t":"type-3".
        // The type's name is the value, so a pair filed under a wrong type would show.
        expected += R"(,{"type":")" + type + R"(","ids":[)" + std::to_string(2 + t) + ",2],"
            + R"("relationships":[{"id":2,"metadata":{"t":")" + type + R"("}}]})";
    }
    expected += "]";

    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.designObject(a);
    description.designGraph(graph);
    EXPECT_EQ(referencesOfOnlyObject(graphsOf(write(description))), expected);
}

TEST(References, ObjectFreedWithAnUnattachedGraphIsStillNamedByItsId)
{
    dd::DesignObject a;
    dd::DesignObject part;
    {
        // The graph dies at the end of this block, before part is referenced; that order is the
        // point of the test.
        dd::DesignGraph scratch;
        scratch.designObject(part);
    }
    // part's node went with the graph; naming it uses its id only.
    a.reference(part).addReferenceMetadata(part, "k", "v");
    dd::DesignDescription description;
    dd::DesignGraph graph;
    // part is offered again as object and root. Its id is expected among the roots, but no object
    // is expected for it.
    graph.designObject(a).designObject(part).rootDesignObject(part);
    description.designGraph(graph);
    std::string const graphs = graphsOf(write(description));
    EXPECT_NE(graphs.find(R"("rootIds":[2],)"), std::string::npos) << graphs;
    EXPECT_NE(
        graphs.find(R"("references":[{"type":"x-ref","ids":[2],"relationships":[{"id":2,"metadata":{"k":"v"}}]}])"),
        std::string::npos)
        << graphs;
    // An object's text goes on with "version" after the id, while a relationship goes on with
    // "metadata", so this search does not trip over the relationship found above.
    EXPECT_EQ(graphs.find(R"({"id":2,"version")"), std::string::npos) << "the freed object was attached again";
}
