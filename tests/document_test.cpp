// The bytes of the document: defaults, the full example, escapes, member
// order under repeated setters, numbers, and what attaching does.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// The expected text of a graph with nothing set and nothing attached. It is compared with
// documents that have gone through maskDates, so its date is the fixed one that masking leaves,
// and the two must stay equal.
constexpr char freshGraph[] = R"({"creationDate":"2019-05-23 14:07:31","creatingService":"","rootIds":[],)"
                              R"("designObjectRefs":[],"designObjects":[]})";

// A fresh object with the given id, as it prints.
std::string freshObject(int id)
{
    return R"({"id":)" + std::to_string(id)
        + R"(,"version":0,"about":"","relativePath":"","displayName":"","contentType":"",)"
          R"("shareInfo":null,"references":[],"metadata":{}})";
}

// Replaces the first occurrence of from and leaves later ones alone, so from has to be long enough
// to name one place. The search for "name":"" in the default document, for example, passes over
// the root's name, which has a value, and lands on the description's empty one.
std::string replaced(std::string text, std::string const &from, std::string const &to)
{
    auto const at = text.find(from);
    // An expectation and not an assertion, since the ASSERT macros need a function that returns
    // void. The text then comes back unchanged, because replace would throw std::out_of_range for
    // npos.
    EXPECT_NE(at, std::string::npos) << from << " in " << text;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The objects as they print inside one attached graph.
std::string objectsOf(std::string const &document)
{
    std::string const graphs = maskDates(graphsOf(document));
    std::string const before = R"({"creationDate":"2019-05-23 14:07:31","creatingService":"","rootIds":[],)"
                               R"("designObjectRefs":[],"designObjects":[)";
    EXPECT_EQ(graphs.compare(0, before.size(), before), 0) << graphs;
    EXPECT_EQ(graphs.substr(graphs.size() - 2), "]}");
    // Cuts off the prefix and the two characters ]} that close the object list and the graph. A
    // graph holding one fresh object therefore leaves exactly the text of freshObject, with no
    // list brackets around it.
    return graphs.substr(before.size(), graphs.size() - before.size() - 2);
}

// The objects of a description holding one graph with `object` in it.
std::string objectAlone(dd::DesignObject &object)
{
    // The object goes into a new graph of a new description. Its reference targets are not
    // attached, so the text holds this one object and names targets by id alone. The tests call
    // this once for an object, after its setters.
    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.designObject(object);
    description.designGraph(graph);
    return objectsOf(write(description));
}

} // namespace

TEST(DefaultDocument, IsWrittenByteForByteRightAfterConstruction)
{
    dd::DesignDescription description;
    std::string const bytes = write(description);
    EXPECT_EQ(bytes, defaultDocument);
    // Pins the length as a number of its own, so a change made to the library and to
    // defaultDocument together still shows here.
    EXPECT_EQ(bytes.size(), 133u);
}

TEST(ExampleDocument, IsWrittenByteForByteOnAFreshLibrary)
{
    // a and b take ids 1 and 2 because they are made in this order and no DesignObject came before
    // them in the process. Another object made above them would shift rootIds, both id members and
    // the reference in the expected text.
    dd::DesignObject a;
    dd::DesignObject b;
    // The clock is read on both sides of the graph's constructor. If the second rolls over in
    // between, the stored date may equal either reading, so the check at the end accepts both.
    std::string const before = localNow();
    dd::DesignGraph g;
    std::string const after = localNow();
    dd::DesignDescription d;
    d.id("design-42").name("Bracket assembly").currentVersion("2");
    g.creatingService("modeler");
    a.relativePath("parts/bracket.step")
        .displayName("Bracket")
        .contentType("model/step")
        .version(3)
        .metadata("material", "steel");
    b.relativePath("parts/bolt.step").displayName("Bolt M8").contentType("model/step");
    // reference has to come before addReferenceMetadata, since metadata for a target that is not
    // referenced under the same type is dropped. Both calls use the default type, which prints as
    // x-ref.
    a.reference(b).addReferenceMetadata(b, "quantity", "4");
    g.designObject(a).designObject(b).rootDesignObject(a);
    d.designGraph(g);

    std::string const bytes = write(d);
    std::string const expected =
        R"({"name":"Velmarin Design Description","version":"0.1","designDescription":{"id":"design-42",)"
        R"("name":"Bracket assembly","currentVersion":"2","designGraphs":[{"creationDate":"2019-05-23 14:07:31",)"
        R"("creatingService":"modeler","rootIds":[1],"designObjectRefs":[],"designObjects":[{"id":1,"version":3,)"
        R"("about":"","relativePath":"parts/bracket.step","displayName":"Bracket","contentType":"model/step",)"
        R"("shareInfo":null,"references":[{"type":"x-ref","ids":[2],"relationships":[{"id":2,)"
        R"("metadata":{"quantity":"4"}}]}],"metadata":{"material":"steel"}},{"id":2,"version":0,"about":"",)"
        R"("relativePath":"parts/bolt.step","displayName":"Bolt M8","contentType":"model/step",)"
        R"("shareInfo":null,"references":[],"metadata":{}}]}]}})";
    EXPECT_EQ(maskDates(bytes), expected);
    // Taken from the unmasked bytes: a date has 19 characters whatever the clock says, so the
    // total stays the same from run to run.
    EXPECT_EQ(bytes.size(), 706u);
    // The date is the local time at which the graph was constructed.
    std::string const dated = R"("creationDate":")";
    std::string const date = bytes.substr(bytes.find(dated) + dated.size(), 19);
    EXPECT_TRUE(date == before || date == after) << date << " not in [" << before << ", " << after << "]";
}

TEST(Fragments, FreshGraphAndFreshObjectPrintTheirDefaults)
{
    dd::DesignObject first;
    dd::DesignDescription description;
    dd::DesignGraph empty;
    dd::DesignGraph holding;
    holding.designObject(first);
    description.designGraph(empty).designGraph(holding);
    std::string const graphs = maskDates(graphsOf(write(description)));
    EXPECT_EQ(graphs,
              std::string(freshGraph) + ","
                  + replaced(freshGraph, R"("designObjects":[])", R"("designObjects":[)" + freshObject(1) + "]"));
}

TEST(Fragments, CreationDateStaysAsConstructedInEveryWrite)
{
    dd::DesignDescription description;
    dd::DesignGraph graph;
    description.designGraph(graph);
    std::string const first = write(description);
    std::string const second = write(description);
    EXPECT_EQ(first, second);
    EXPECT_EQ(maskDates(graphsOf(first)), freshGraph);
}

TEST(Escapes, TextsPrintWithTheEscapeTable)
{
    struct Case {
        std::string text;
        std::string printed;
    };
    std::vector<Case> cases = {
        {"a\"b\\c\n\t\x01/\xC3\xA9",
         R"("a\"b\\c\n\t\u0001/)"
         "\xC3\xA9\""},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"\x1b\x1f\x7f",
         R"("\u001b\u001f)"
         "\x7f\""},
        {"", R"("")"},
        // Bytes from 0x80 up are copied whether or not they form valid UTF-8.
        {"\x80\xff\xC3", "\"\x80\xff\xC3\""},
    };
    // Every other control byte prints as \u00XX in lower-case hex.
    for (int byte = 1; byte < 0x20; ++byte) {
        // These five have short escapes and are covered by the second case above. The loop starts
        // at 1 because a zero byte would end the text passed through c_str().
        if (byte == '\b' || byte == '\f' || byte == '\n' || byte == '\r' || byte == '\t')
            continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04x", byte);
        cases.push_back({std::string(1, static_cast<char>(byte)), std::string("\"") + hex + "\""});
    }
    for (Case const &c : cases) {
        dd::DesignDescription description;
        description.id(c.text.c_str());
        EXPECT_EQ(write(description), replaced(defaultDocument, R"("id":"")", R"("id":)" + c.printed))
            << "text of " << c.text.size() << " bytes";
        // Metadata, the object's and a relationship's, is escaped by the
        // library itself, to the same table.
        dd::DesignObject target;
        dd::DesignObject object;
        object.metadata(c.text.c_str(), c.text.c_str()).metadata("k", c.text.c_str());
        object.reference(target).addReferenceMetadata(target, c.text.c_str(), "v");
        object.addReferenceMetadata(target, "k", c.text.c_str());
        std::string const printed = objectAlone(object);
        std::string const pair = c.printed + ":" + c.printed + R"(,"k":)" + c.printed;
        // The closing braces tell the two places apart. The object's own metadata is its last
        // member and ends with }}, while a relationship's metadata is followed by }}], which also
        // closes the list of relationships. Searching for parts leaves out the ids, which go up
        // with each round.
        EXPECT_NE(printed.find(R"("metadata":{)" + pair + "}}"), std::string::npos) << printed;
        EXPECT_NE(printed.find(R"("metadata":{)" + c.printed + R"(:"v","k":)" + c.printed + "}}]"), std::string::npos)
            << printed;
    }
}

TEST(Metadata, EscapesFallAnywhereInALongText)
{
    // Escapes at every position of texts longer than a machine word, and the
    // bytes just beside the escaped ranges, which print as they are.
    struct Byte {
        char byte;
        char const *printed;
    };
    Byte const bytes[] = {{'\x01', "\\u0001"}, {'\b', "\\b"},    {'\x1f', "\\u001f"}, {'"', "\\\""},
                          {'\\', "\\\\"},      {' ', " "},       {'!', "!"},          {'#', "#"},
                          {'\x7f', "\x7f"},    {'\x80', "\x80"}, {'\xff', "\xff"}};
    dd::DesignObject object;
    std::string expected;
    for (Byte const &b : bytes) {
        // Nineteen bytes are two eight-byte words and three bytes more, so the special byte meets
        // each offset in a word and also the remainder at the end.
        for (std::size_t position = 0; position < 19; ++position) {
            std::string text(19, 'a');
            text[position] = b.byte;
            std::string printed = text;
            printed.replace(position, 1, b.printed);
            object.metadata(text.c_str(), text.c_str());
            expected += (expected.empty() ? "" : ",") + ("\"" + printed + "\":\"" + printed + "\"");
        }
    }
    EXPECT_EQ(objectAlone(object), replaced(freshObject(1), R"("metadata":{})", R"("metadata":{)" + expected + "}"));
}

TEST(Metadata, ManyPairsPrintInOrder)
{
    // Pairs of growing length, past many sizes of the text that holds them.
    dd::DesignObject object;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        std::string const key = "key" + std::to_string(i);
        // Lengths run from 0 to 39 and start over, so empty values occur too. For i = 45 the
        // length is 5 and the letter is 'a' + 19, which gives "key45":"ttttt".
        std::string const value(static_cast<std::size_t>(i % 40), static_cast<char>('a' + i % 26));
        object.metadata(key.c_str(), value.c_str());
        expected += (i == 0 ? "" : ",") + ("\"" + key + "\":\"" + value + "\"");
    }
    EXPECT_EQ(objectAlone(object), replaced(freshObject(1), R"("metadata":{})", R"("metadata":{)" + expected + "}"));
}

TEST(Escapes, TextStopsAtItsFirstNulAndMetadataKeysEscapeToo)
{
    dd::DesignObject object;
    // The std::string holds all seven bytes, but c_str() hands over a bare pointer, and reading
    // from that ends at the NUL, so cut is what arrives.
    object.displayName(std::string("cut\0off", 7).c_str()).metadata("k\"ey", "v\nal");
    std::string const expected = replaced(replaced(freshObject(1), R"("displayName":"")", R"("displayName":"cut")"),
                                          R"("metadata":{})", R"("metadata":{"k\"ey":"v\nal"})");
    EXPECT_EQ(objectAlone(object), expected);
}

TEST(Setters, RepeatedTextSetterKeepsTheMemberInPlaceWithTheLastValue)
{
    using ObjectSetter = dd::DesignObject &(dd::DesignObject::*)(dd::DesignObject::UTF8String const &);
    struct Case {
        char const *member;
        ObjectSetter setter;
    };
    // The setters are overloaded for several text forms, so their addresses need a target type.
    // ObjectSetter picks the UTF8String overload, and the literals passed below convert to it.
    Case const cases[] = {
        {"about", &dd::DesignObject::about},
        {"relativePath", &dd::DesignObject::relativePath},
        {"displayName", &dd::DesignObject::displayName},
        {"contentType", &dd::DesignObject::contentType},
    };
    for (Case const &c : cases) {
        dd::DesignObject object;
        (object.*c.setter)("first");
        (object.*c.setter)("second");
        std::string const member = std::string("\"") + c.member + "\":";
        // Ids differ per object; compare from "version" on.
        std::string const printed = objectAlone(object);
        // The id 0 is a placeholder: the comparison starts at "version" in both texts, so it is
        // not looked at.
        std::string const expected = replaced(freshObject(0), member + "\"\"", member + "\"second\"");
        EXPECT_EQ(printed.substr(printed.find(",\"version\"")), expected.substr(expected.find(",\"version\"")))
            << c.member;
    }

    using DescriptionSetter =
        dd::DesignDescription &(dd::DesignDescription::*)(dd::DesignDescription::UTF8String const &);
    struct DescriptionCase {
        char const *member;
        char const *initial;
        DescriptionSetter setter;
    };
    // initial is the value in the default document, which replaced needs for its search.
    // currentVersion is the one here that does not start empty.
    DescriptionCase const descriptionCases[] = {
        {"id", "", &dd::DesignDescription::id},
        {"name", "", &dd::DesignDescription::name},
        {"currentVersion", "1", &dd::DesignDescription::currentVersion},
    };
    for (DescriptionCase const &c : descriptionCases) {
        dd::DesignDescription description;
        (description.*c.setter)("first");
        (description.*c.setter)("second");
        std::string const member = std::string("\"") + c.member + "\":";
        // The description's "name" changes; the root's "name" stays.
        EXPECT_EQ(write(description),
                  replaced(defaultDocument, member + "\"" + c.initial + "\"", member + "\"second\""))
            << c.member;
    }

    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.creatingService("first").creatingService("second");
    description.designGraph(graph);
    EXPECT_EQ(maskDates(graphsOf(write(description))),
              replaced(freshGraph, R"("creatingService":"")", R"("creatingService":"second")"));
}

TEST(Setters, EmptyTextStoresAnEmptyStringAndKeepsTheMember)
{
    dd::DesignDescription description;
    // The version starts as 1, so an empty text that was ignored would leave the 1 in place and
    // show as a difference.
    description.currentVersion("");
    EXPECT_EQ(write(description), replaced(defaultDocument, R"("currentVersion":"1")", R"("currentVersion":"")"));
}

TEST(Version, PrintsEveryUnsignedValueAndTheLastCallWins)
{
    // The values sit at the edges of the 32-bit range: 2147483647 is the largest signed int, the
    // next one up would come out negative if printed as signed, and 4294967295 is the largest
    // unsigned value.
    unsigned int const values[] = {0u, 1u, 2147483647u, 2147483648u, 4294967294u, 4294967295u};
    for (unsigned int const value : values) {
        dd::DesignObject object;
        object.version(7).version(value);
        std::string const printed = objectAlone(object);
        // The members on both sides belong to the search, so that looking for 1 cannot match the
        // start of a longer number.
        std::string const expected = std::string(R"(,"version":)") + std::to_string(value) + R"(,"about")";
        EXPECT_NE(printed.find(expected), std::string::npos) << printed;
    }
}

TEST(Metadata, KeyGivenTwiceStandsTwiceInCallOrder)
{
    dd::DesignObject object;
    // Pairs are appended without a lookup by key, so steel stays in front of brass. An empty key
    // with an empty value is a pair like the others.
    object.metadata("material", "steel").metadata("material", "brass").metadata("", "");
    EXPECT_EQ(
        objectAlone(object),
        replaced(freshObject(1), R"("metadata":{})", R"("metadata":{"material":"steel","material":"brass","":""})"));
}

TEST(Attaching, ChangesThroughHandlesAfterAttachingShowInTheDocument)
{
    dd::DesignObject early;
    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.designObject(early);
    description.designGraph(graph);
    // Kept as text, so the last check can show that this earlier write holds the graph as it was
    // then, with one unchanged object.
    std::string const before = write(description);

    // Changes through every handle after every attach.
    dd::DesignObject late;
    // late is made after the first write and gets id 2. It joins a graph that the description
    // already holds, so the handle and the document must go on sharing the same node.
    graph.designObject(late).creatingService("late").rootDesignObject(late);
    early.displayName("changed").metadata("k", "v").reference(late);
    std::string const objects =
        replaced(replaced(replaced(freshObject(1), R"("displayName":"")", R"("displayName":"changed")"),
                          R"("references":[])", R"("references":[{"type":"x-ref","ids":[2]}])"),
                 R"("metadata":{})", R"("metadata":{"k":"v"})")
        + "," + freshObject(2);
    std::string const graphNow =
        replaced(replaced(replaced(freshGraph, R"("creatingService":"")", R"("creatingService":"late")"),
                          R"("rootIds":[])", R"("rootIds":[2])"),
                 R"("designObjects":[])", R"("designObjects":[)" + objects + "]");
    EXPECT_EQ(maskDates(graphsOf(write(description))), graphNow);
    EXPECT_EQ(maskDates(graphsOf(before)),
              replaced(freshGraph, R"("designObjects":[])", R"("designObjects":[)" + freshObject(1) + "]"));
}

TEST(Attaching, HandlesDestroyedAfterAttachingLeaveTheirNodesInTheDocument)
{
    dd::DesignDescription description;
    {
        auto object = std::make_unique<dd::DesignObject>();
        auto graph = std::make_unique<dd::DesignGraph>();
        object->displayName("kept");
        graph->designObject(*object);
        // The object's handle goes while its graph is still unattached, and the graph's handle
        // goes after attaching. At the write below the description is the one handle left, so the
        // nodes must live on through it.
        object.reset();
        description.designGraph(*graph);
        graph.reset();
    }
    std::string const expected = replaced(
        freshGraph, R"("designObjects":[])",
        R"("designObjects":[)" + replaced(freshObject(1), R"("displayName":"")", R"("displayName":"kept")") + "]");
    EXPECT_EQ(maskDates(graphsOf(write(description))), expected);
}

TEST(Attaching, GraphsAndObjectsKeepCallOrderAndRootIdsNameObjectsOnly)
{
    // Ids follow construction: one is 1, two is 2 and listedOnly is 3. The calls below use another
    // order, so that call order and id order cannot be confused.
    dd::DesignObject one;
    dd::DesignObject two;
    dd::DesignObject listedOnly;
    dd::DesignDescription description;
    dd::DesignGraph a;
    dd::DesignGraph b;
    dd::DesignGraph c;
    a.creatingService("A")
        .designObject(two)
        .designObject(one)
        .rootDesignObject(one)
        .rootDesignObject(listedOnly)
        .rootDesignObject(one);
    b.creatingService("B");
    c.creatingService("C");
    description.designGraph(a).designGraph(b).designGraph(c);

    // Each rootDesignObject call lists an id, repeats included. Naming listedOnly as a root puts 3
    // in the list without adding that object to designObjects.
    std::string const expectedA =
        replaced(replaced(replaced(freshGraph, R"("creatingService":"")", R"("creatingService":"A")"),
                          R"("rootIds":[])", R"("rootIds":[1,3,1])"),
                 R"("designObjects":[])", R"("designObjects":[)" + freshObject(2) + "," + freshObject(1) + "]");
    EXPECT_EQ(maskDates(graphsOf(write(description))),
              expectedA + "," + replaced(freshGraph, R"("creatingService":"")", R"("creatingService":"B")") + ","
                  + replaced(freshGraph, R"("creatingService":"")", R"("creatingService":"C")"));
}

TEST(Attaching, SecondAttachOfTheSameNodeIsIgnored)
{
    dd::DesignObject object;
    dd::DesignDescription description;
    dd::DesignDescription other;
    dd::DesignGraph graph;
    dd::DesignGraph second;
    graph.designObject(object).designObject(object);
    second.designObject(object);
    description.designGraph(graph).designGraph(graph);
    other.designGraph(graph);
    EXPECT_EQ(maskDates(graphsOf(write(description))),
              replaced(freshGraph, R"("designObjects":[])", R"("designObjects":[)" + freshObject(1) + "]"));
    // The graph already belongs to description, so other gains nothing and still prints as a new
    // description does.
    EXPECT_EQ(write(other), defaultDocument);
}

namespace {

// A text of every setter's own, with bytes to escape, so that a text given
// to the wrong member or cut short shows.
std::string formText(std::string const &name)
{
    return name + "\"\\\n\x01\xC3\xA9";
}

std::string formPrinted(std::string const &name)
{
    // Mirrors formText byte by byte: the quote, backslash, newline and 0x01 print as escapes,
    // while the two bytes from 0x80 up are copied. A change in one function needs the same change
    // in the other.
    return "\"" + name + "\\\"\\\\\\n\\u0001\xC3\xA9\"";
}

// Every text setter once, each given its text by `text`; the target is
// made first, so its id is `firstId` and the object's the next.
template <typename TextOf>
std::string throughEverySetter(TextOf const &text)
{
    dd::DesignObject target;
    dd::DesignObject object;
    // text may return a temporary, which lives until this whole chain has ended. Each type is
    // referenced before its metadata is added, or the metadata would be dropped.
    object.about(text("about"))
        .relativePath(text("path"))
        .displayName(text("display"))
        .contentType(text("content"))
        .metadata(text("key"), text("value"))
        .reference(text("kind"), target)
        .addReferenceMetadata(text("kind"), target, text("rkey"), text("rvalue"))
        .reference(target)
        .addReferenceMetadata(target, text("dkey"), text("dvalue"));
    dd::DesignGraph graph;
    graph.creatingService(text("service")).designObject(object);
    dd::DesignDescription description;
    description.id(text("id")).name(text("name")).currentVersion(text("current")).designGraph(graph);
    return maskDates(write(description));
}

std::string everySetterPrinted(int firstId)
{
    std::string const target = std::to_string(firstId);
    auto const relationship = [&](char const *key, char const *value) {
        return R"("relationships":[{"id":)" + target + R"(,"metadata":{)" + formPrinted(key) + ":" + formPrinted(value)
            + "}}]";
    };
    // The target takes firstId and the object the id after it, so with firstId 3 the object prints
    // as 4 and refers to 3. The entry of the given type stands before the x-ref one because it is
    // referenced first.
    std::string const object = R"({"id":)" + std::to_string(firstId + 1) + R"(,"version":0,"about":)"
        + formPrinted("about") + R"(,"relativePath":)" + formPrinted("path") + R"(,"displayName":)"
        + formPrinted("display") + R"(,"contentType":)" + formPrinted("content")
        + R"(,"shareInfo":null,"references":[{"type":)" + formPrinted("kind") + R"(,"ids":[)" + target + "],"
        + relationship("rkey", "rvalue") + R"(},{"type":"x-ref","ids":[)" + target + "],"
        + relationship("dkey", "dvalue") + R"(}],"metadata":{)" + formPrinted("key") + ":" + formPrinted("value")
        + "}}";
    // The root's name and version are fixed; the name setter changes the one inside
    // designDescription.
    return R"({"name":"Velmarin Design Description","version":"0.1","designDescription":{"id":)" + formPrinted("id")
        + R"(,"name":)" + formPrinted("name") + R"(,"currentVersion":)" + formPrinted("current")
        + R"(,"designGraphs":[)"
        + replaced(replaced(std::string(freshGraph), R"("creatingService":"")",
                            R"("creatingService":)" + formPrinted("service")),
                   R"("designObjects":[])", R"("designObjects":[)" + object + "]")
        + "]}}";
}

} // namespace

TEST(TextForms, EverySetterGivesTheSameDocumentInEachForm)
{
    // Views end before bytes that are not theirs, and with no NUL after
    // them; pointers point at NUL-terminated copies.
    std::vector<std::unique_ptr<std::string>> kept;
    // Each string gets a heap object of its own, so pointers and views into it stay valid while
    // the vector grows. A short string stored directly in the vector could move its characters
    // when the vector reallocates.
    auto const keep = [&](std::string text) -> std::string const & {
        kept.push_back(std::make_unique<std::string>(std::move(text)));
        return *kept.back();
    };
    // build is called in the loop below and not while the table is set up, so the objects, and
    // with them the ids, come in the order of the rows.
    struct Form {
        char const *name;
        std::function<std::string()> build;
    };
    Form const forms[] = {
        {"UTF8String",
         [&] {
             return throughEverySetter(
                 [](char const *name) { return dd::DesignObject::UTF8String(formText(name).c_str()); });
         }},
        {"char const *",
         [&] { return throughEverySetter([&](char const *name) { return keep(formText(name)).c_str(); }); }},
        {"std::string_view",
         [&] {
             return throughEverySetter([&](char const *name) {
                 // This copy supplies the length; the view itself points into the kept string,
                 // which goes on with not-the-text. A setter that read past the view's end would
                 // bring those letters into the document.
                 std::string const text = formText(name);
                 return std::string_view(keep(text + "not-the-text").data(), text.size());
             });
         }},
        {"std::string", [&] { return throughEverySetter([](char const *name) { return formText(name); }); }},
    };
    // Each document makes two objects, so the ids go on from there.
    int firstId = 1;
    for (Form const &form : forms) {
        EXPECT_EQ(form.build(), everySetterPrinted(firstId)) << form.name;
        firstId += 2;
    }
}

TEST(TextForms, AViewIsTakenUpToItsFirstNulAsAUtf8StringWouldHoldIt)
{
    struct Case {
        std::string_view text;
        char const *printed;
    };
    // The lengths count the NUL where there is one: cut\0off has 7 bytes, and trail given as 6
    // ends with its NUL. The abc row has readable characters right after its end, and the last row
    // is a view whose data() is null.
    Case const cases[] = {
        {std::string_view("cut\0off", 7), "cut"},
        {std::string_view("\0lead", 5), ""},
        {std::string_view("trail\0", 6), "trail"},
        {std::string_view("abcdef", 3), "abc"},
        {std::string_view(), ""},
    };
    for (Case const &c : cases) {
        std::string const printed = std::string("\"") + c.printed + "\"";
        // A UTF8String made of the view's bytes holds the same text.
        EXPECT_EQ(dd::DesignObject::UTF8String(std::string(c.text).c_str()).string(), std::string(c.printed));

        dd::DesignObject target;
        dd::DesignObject object;
        // The cut type is the same type as the text before the NUL: one
        // entry, with both ids and the pair.
        object.about(c.text)
            .metadata(c.text, c.text)
            .reference(c.text, target)
            .reference(c.printed, target)
            .addReferenceMetadata(c.text, target, c.text, "v");
        std::string const made = objectAlone(object);
        // The target was made just before the object, which prints first.
        std::string const id = std::to_string(std::stoi(made.substr(made.find(R"("id":)") + 5)) - 1);
        EXPECT_NE(made.find(R"("about":)" + printed + ","), std::string::npos) << made;
        EXPECT_NE(made.find(R"("metadata":{)" + printed + ":" + printed + "}}"), std::string::npos) << made;
        // Two reference calls with equal types add the target twice to one entry, so ids holds the
        // same id two times, while relationships names it once.
        EXPECT_NE(made.find(R"("references":[{"type":)" + printed + R"(,"ids":[)" + id + "," + id
                            + R"(],"relationships":[{"id":)" + id + R"(,"metadata":{)" + printed + R"(:"v"}}]}])"),
                  std::string::npos)
            << made;

        dd::DesignDescription description;
        dd::DesignGraph graph;
        graph.creatingService(c.text);
        description.id(c.text).name(c.text).currentVersion(c.text).designGraph(graph);
        std::string const document = maskDates(write(description));
        for (char const *member : {R"("id":)", R"("name":)", R"("currentVersion":)", R"("creatingService":)"})
            EXPECT_NE(document.find(member + printed + ","), std::string::npos) << member << " in " << document;
    }
}

TEST(TextForms, ANullPointerIsTheEmptyTextAsForAUtf8String)
{
    char const *const none = nullptr;
    dd::DesignObject target;
    dd::DesignObject object;
    // about gets a value first so that null has something to clear; a setter that did nothing for
    // null would leave the first text in place.
    object.about("set first").about(none).metadata(none, none).reference(none, target);
    object.addReferenceMetadata(none, target, none, none).addReferenceMetadata(target, none, none);
    std::string const printed = objectAlone(object);
    EXPECT_NE(printed.find(R"("about":"",)"), std::string::npos) << printed;
    EXPECT_NE(printed.find(R"("metadata":{"":""}})"), std::string::npos) << printed;
    // The relationship of the default type is dropped: the target is only
    // referenced under the empty type.
    EXPECT_NE(printed.find(R"("references":[{"type":"","ids":[1],"relationships":[{"id":1,"metadata":{"":""}}]}])"),
              std::string::npos)
        << printed;
    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.creatingService("set first").creatingService(none);
    description.id("set first").id(none).name(none).currentVersion(none).designGraph(graph);
    // id and name end up empty as they began, so besides the attached graph the default document
    // needs a change for currentVersion alone.
    EXPECT_EQ(maskDates(write(description)),
              replaced(replaced(defaultDocument, R"("currentVersion":"1")", R"("currentVersion":"")"),
                       R"("designGraphs":[])", R"("designGraphs":[)" + std::string(freshGraph) + "]"));
}

TEST(TextForms, ACallMixingFormsTakesEachTextAsItsOwnFormWould)
{
    // No one overload takes a UTF8String beside a literal or a std::string
    // exactly; such calls still compile, and give what each form gives.
    dd::DesignObject::UTF8String const key("k");
    std::string const value = "v";
    // One character of two, so a + in the document would mean that the view's length was ignored.
    std::string_view const view("w+", 1);
    dd::DesignObject target;
    dd::DesignObject object;
    object.metadata(key, "lit").metadata("lit", key).metadata(key, value).metadata(view, key);
    // The type is given as std::string, UTF8String and literal, and all of them must find the one
    // entry named kind. Its relationship gathers three pairs in call order.
    object.reference(std::string("kind"), target)
        .addReferenceMetadata(std::string("kind"), target, key, "lit")
        .addReferenceMetadata(dd::DesignObject::UTF8String("kind"), target, "lit", value)
        .addReferenceMetadata("kind", target, view, key);
    object.reference(target).addReferenceMetadata(target, key, value).addReferenceMetadata(target, "lit", key);
    EXPECT_EQ(
        objectAlone(object),
        replaced(replaced(freshObject(2), R"("metadata":{})", R"("metadata":{"k":"lit","lit":"k","k":"v","w":"k"})"),
                 R"("references":[])",
                 R"("references":[{"type":"kind","ids":[1],"relationships":[{"id":1,"metadata":)"
                 R"({"k":"lit","lit":"v","w":"k"}}]},{"type":"x-ref","ids":[1],"relationships":)"
                 R"([{"id":1,"metadata":{"k":"v","lit":"k"}}]}])"));
}
