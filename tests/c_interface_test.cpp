// The C interface against the classes: the same steps give the same bytes,
// and what the classes ignore or cannot report comes back as a status and
// the thread's last error, with the document unchanged.
//
// Links the library's sources statically so that the id counter can be
// reset: the classes and the C functions then draw the same ids.

#include "TestSupport.h"

#include "model/IdCounter.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// One step of a host: the object, graph and description are indexes into
// the handles made so far; texts may be null for the steps that take fewer.
struct Op {
    enum Kind {
        object,
        graph,
        description,
        about,
        relativePath,
        displayName,
        contentType,
        metadata,
        version,
        reference,
        typedReference,
        referenceMetadata,
        typedReferenceMetadata,
        creatingService,
        designObject,
        rootDesignObject,
        descriptionId,
        descriptionName,
        currentVersion,
        designGraph,
    } kind;
    int a = 0;
    int b = 0;
    char const *s1 = nullptr;
    char const *s2 = nullptr;
    char const *s3 = nullptr;
    std::uint32_t number = 0;
};

// The steps run through the classes; the document of description 0.
std::string throughClasses(std::vector<Op> const &ops)
{
    dd::detail::designObjectIdCounter = 1;
    std::vector<std::unique_ptr<dd::DesignObject>> objects;
    std::vector<std::unique_ptr<dd::DesignGraph>> graphs;
    std::vector<std::unique_ptr<dd::DesignDescription>> descriptions;
    for (Op const &op : ops) {
        switch (op.kind) {
        case Op::object:
            objects.push_back(std::make_unique<dd::DesignObject>());
            break;
        case Op::graph:
            graphs.push_back(std::make_unique<dd::DesignGraph>());
            break;
        case Op::description:
            descriptions.push_back(std::make_unique<dd::DesignDescription>());
            break;
        case Op::about:
            objects.at(op.a)->about(op.s1);
            break;
        case Op::relativePath:
            objects.at(op.a)->relativePath(op.s1);
            break;
        case Op::displayName:
            objects.at(op.a)->displayName(op.s1);
            break;
        case Op::contentType:
            objects.at(op.a)->contentType(op.s1);
            break;
        case Op::metadata:
            objects.at(op.a)->metadata(op.s1, op.s2);
            break;
        case Op::version:
            objects.at(op.a)->version(op.number);
            break;
        case Op::reference:
            objects.at(op.a)->reference(*objects.at(op.b));
            break;
        case Op::typedReference:
            objects.at(op.a)->reference(op.s1, *objects.at(op.b));
            break;
        case Op::referenceMetadata:
            objects.at(op.a)->addReferenceMetadata(*objects.at(op.b), op.s1, op.s2);
            break;
        case Op::typedReferenceMetadata:
            objects.at(op.a)->addReferenceMetadata(op.s3, *objects.at(op.b), op.s1, op.s2);
            break;
        case Op::creatingService:
            graphs.at(op.a)->creatingService(op.s1);
            break;
        case Op::designObject:
            graphs.at(op.a)->designObject(*objects.at(op.b));
            break;
        case Op::rootDesignObject:
            graphs.at(op.a)->rootDesignObject(*objects.at(op.b));
            break;
        case Op::descriptionId:
            descriptions.at(op.a)->id(op.s1);
            break;
        case Op::descriptionName:
            descriptions.at(op.a)->name(op.s1);
            break;
        case Op::currentVersion:
            descriptions.at(op.a)->currentVersion(op.s1);
            break;
        case Op::designGraph:
            descriptions.at(op.a)->designGraph(*graphs.at(op.b));
            break;
        }
    }
    return maskDates(write(*descriptions.at(0)));
}

// The same steps through the C functions, each of which must say `expected`
// (a step the classes ignore is a misuse here).
std::string throughC(std::vector<Op> const &ops, std::vector<dd_status> const &expected)
{
    dd::detail::designObjectIdCounter = 1;
    std::vector<dd_object *> objects;
    std::vector<dd_graph *> graphs;
    std::vector<dd_description *> descriptions;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        Op const &op = ops[i];
        auto at = [](auto &handles, int index) { return handles.at(static_cast<std::size_t>(index)); };
        dd_status status = DD_OK;
        switch (op.kind) {
        case Op::object:
            status = dd_object_create(&objects.emplace_back());
            break;
        case Op::graph:
            status = dd_graph_create(&graphs.emplace_back());
            break;
        case Op::description:
            status = dd_description_create(&descriptions.emplace_back());
            break;
        case Op::about:
            status = dd_object_set_about(at(objects, op.a), op.s1);
            break;
        case Op::relativePath:
            status = dd_object_set_relative_path(at(objects, op.a), op.s1);
            break;
        case Op::displayName:
            status = dd_object_set_display_name(at(objects, op.a), op.s1);
            break;
        case Op::contentType:
            status = dd_object_set_content_type(at(objects, op.a), op.s1);
            break;
        case Op::metadata:
            status = dd_object_add_metadata(at(objects, op.a), op.s1, op.s2);
            break;
        case Op::version:
            status = dd_object_set_version(at(objects, op.a), op.number);
            break;
        case Op::reference:
            status = dd_object_add_reference(at(objects, op.a), at(objects, op.b));
            break;
        case Op::typedReference:
            status = dd_object_add_reference_of_type(at(objects, op.a), op.s1, at(objects, op.b));
            break;
        case Op::referenceMetadata:
            status = dd_object_add_reference_metadata(at(objects, op.a), at(objects, op.b), op.s1, op.s2);
            break;
        case Op::typedReferenceMetadata:
            status =
                dd_object_add_reference_metadata_of_type(at(objects, op.a), op.s3, at(objects, op.b), op.s1, op.s2);
            break;
        case Op::creatingService:
            status = dd_graph_set_creating_service(at(graphs, op.a), op.s1);
            break;
        case Op::designObject:
            status = dd_graph_add_design_object(at(graphs, op.a), at(objects, op.b));
            break;
        case Op::rootDesignObject:
            status = dd_graph_add_root_design_object(at(graphs, op.a), at(objects, op.b));
            break;
        case Op::descriptionId:
            status = dd_description_set_id(at(descriptions, op.a), op.s1);
            break;
        case Op::descriptionName:
            status = dd_description_set_name(at(descriptions, op.a), op.s1);
            break;
        case Op::currentVersion:
            status = dd_description_set_current_version(at(descriptions, op.a), op.s1);
            break;
        case Op::designGraph:
            status = dd_description_add_design_graph(at(descriptions, op.a), at(graphs, op.b));
            break;
        }
        EXPECT_EQ(status, expected.empty() ? DD_OK : expected.at(i)) << "step " << i << ": " << dd_last_error_message();
    }
    TempDir folder;
    std::string const path = (folder / "c.json").string();
    EXPECT_EQ(dd_description_to_json(descriptions.at(0), path.c_str()), DD_OK) << dd_last_error_message();
    std::string document = maskDates(readFile(path));
    for (dd_description *description : descriptions)
        EXPECT_EQ(dd_description_destroy(description), DD_OK);
    for (dd_graph *graph : graphs)
        EXPECT_EQ(dd_graph_destroy(graph), DD_OK);
    for (dd_object *object : objects)
        EXPECT_EQ(dd_object_destroy(object), DD_OK);
    return document;
}

// A case's name as a test's name.
template <typename Case>
std::string caseName(testing::TestParamInfo<Case> const &info)
{
    std::string name;
    for (char const *p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

struct SameBytesCase {
    char const *name;
    std::vector<Op> ops;
    // The status of each step through C; empty when every step succeeds.
    std::vector<dd_status> statuses;
};

std::vector<SameBytesCase> const sameBytesCases = {
    {"the default document", {{Op::description}}, {}},
    {"every setter, attached after the changes",
     {{Op::object},
      {Op::object},
      {Op::graph},
      {Op::description},
      {Op::descriptionId, 0, 0, "design-42"},
      {Op::descriptionName, 0, 0, "Bracket \"assembly\"\n"},
      {Op::currentVersion, 0, 0, "2"},
      {Op::creatingService, 0, 0, "modeler"},
      {Op::about, 0, 0, "about \xc3\xa9"},
      {Op::relativePath, 0, 0, "parts/bracket.step"},
      {Op::displayName, 0, 0, "Bracket"},
      {Op::contentType, 0, 0, "model/step"},
      {Op::metadata, 0, 0, "k", "v"},
      {Op::metadata, 0, 0, "k", "again"},
      {Op::version, 0, 0, nullptr, nullptr, nullptr, 4294967295u},
      {Op::reference, 0, 1},
      {Op::reference, 0, 1},
      {Op::typedReference, 0, 1, "uses"},
      {Op::referenceMetadata, 0, 1, "quantity", "4"},
      {Op::referenceMetadata, 0, 1, "quantity", "5"},
      {Op::typedReferenceMetadata, 0, 1, "side", "left", "uses"},
      {Op::designObject, 0, 0},
      {Op::designObject, 0, 1},
      {Op::rootDesignObject, 0, 0},
      {Op::rootDesignObject, 0, 0},
      {Op::designGraph, 0, 0}},
     {}},
    {"changes after attaching, two graphs, a root in another graph and a target in none",
     {{Op::description},
      {Op::graph},
      {Op::graph},
      {Op::designGraph, 0, 0},
      {Op::designGraph, 0, 1},
      {Op::object},
      {Op::object},
      {Op::object},
      {Op::designObject, 1, 0},
      {Op::designObject, 0, 1},
      {Op::displayName, 0, 0, "late"},
      {Op::typedReference, 0, 2, ""},
      {Op::typedReferenceMetadata, 0, 2, "", "", ""},
      {Op::rootDesignObject, 0, 0},
      {Op::creatingService, 1, 0, "second"}},
     {}},
    {"what the classes ignore: a second attach and metadata without a reference",
     {{Op::description},
      {Op::graph},
      {Op::object},
      {Op::object},
      {Op::designObject, 0, 0},
      {Op::designObject, 0, 0},
      {Op::designGraph, 0, 0},
      {Op::designGraph, 0, 0},
      {Op::referenceMetadata, 0, 1, "k", "v"},
      {Op::reference, 0, 1},
      {Op::typedReferenceMetadata, 0, 1, "k", "v", "uses"},
      {Op::referenceMetadata, 0, 1, "k", "v"}},
     {DD_OK, DD_OK, DD_OK, DD_OK, DD_OK, DD_E_MISUSE, DD_OK, DD_E_MISUSE, DD_E_MISUSE, DD_OK, DD_E_MISUSE, DD_OK}},
};

void PrintTo(SameBytesCase const &c, std::ostream *os)
{
    *os << c.name;
}

class SameBytes : public testing::TestWithParam<SameBytesCase> {};

TEST_P(SameBytes, AsTheClasses)
{
    SameBytesCase const &c = GetParam();
    EXPECT_EQ(throughC(c.ops, c.statuses), throughClasses(c.ops));
}

INSTANTIATE_TEST_SUITE_P(CInterface, SameBytes, testing::ValuesIn(sameBytesCases), caseName<SameBytesCase>);

// A description with one graph and two objects, the first referencing the
// second, for the failure cases.
struct Handles {
    Handles()
    {
        EXPECT_EQ(dd_description_create(&description), DD_OK);
        EXPECT_EQ(dd_graph_create(&graph), DD_OK);
        EXPECT_EQ(dd_object_create(&object), DD_OK);
        EXPECT_EQ(dd_object_create(&target), DD_OK);
        EXPECT_EQ(dd_object_add_reference(object, target), DD_OK);
        EXPECT_EQ(dd_graph_add_design_object(graph, object), DD_OK);
        EXPECT_EQ(dd_description_add_design_graph(description, graph), DD_OK);
    }
    ~Handles()
    {
        dd_description_destroy(description);
        dd_graph_destroy(graph);
        dd_object_destroy(object);
        dd_object_destroy(target);
    }
    Handles(Handles const &) = delete;
    Handles &operator=(Handles const &) = delete;

    std::string document()
    {
        std::string const path = (folder / "d.json").string();
        EXPECT_EQ(dd_description_to_json(description, path.c_str()), DD_OK) << dd_last_error_message();
        return readFile(path);
    }

    TempDir folder;
    dd_description *description = nullptr;
    dd_graph *graph = nullptr;
    dd_object *object = nullptr;
    dd_object *target = nullptr;
};

struct FailureCase {
    char const *name;
    std::function<dd_status(Handles &)> call;
    dd_status status;
    // Said by the last error's message, after the function's name.
    char const *cause;
};

std::vector<FailureCase> const failureCases = {
    {"null description", [](Handles &) { return dd_description_set_id(nullptr, "x"); }, DD_E_ARGUMENT,
     "dd_description_set_id: the handle is null"},
    {"null graph", [](Handles &h) { return dd_graph_add_design_object(nullptr, h.target); }, DD_E_ARGUMENT,
     "dd_graph_add_design_object: the handle is null"},
    {"null object", [](Handles &h) { return dd_graph_add_root_design_object(h.graph, nullptr); }, DD_E_ARGUMENT,
     "the handle is null"},
    {"null target", [](Handles &h) { return dd_object_add_reference(h.object, nullptr); }, DD_E_ARGUMENT,
     "the handle is null"},
    {"null text", [](Handles &h) { return dd_object_set_display_name(h.object, nullptr); }, DD_E_ARGUMENT,
     "dd_object_set_display_name: a text is null"},
    {"null metadata value", [](Handles &h) { return dd_object_add_metadata(h.object, "k", nullptr); }, DD_E_ARGUMENT,
     "a text is null"},
    {"null type", [](Handles &h) { return dd_object_add_reference_of_type(h.object, nullptr, h.target); },
     DD_E_ARGUMENT, "a text is null"},
    {"null key of a relationship",
     [](Handles &h) { return dd_object_add_reference_metadata(h.object, h.target, nullptr, "v"); }, DD_E_ARGUMENT,
     "a text is null"},
    {"null out-pointer", [](Handles &) { return dd_object_create(nullptr); }, DD_E_ARGUMENT,
     "dd_object_create: the pointer for the new handle is null"},
    {"null path", [](Handles &h) { return dd_description_to_json(h.description, nullptr); }, DD_E_ARGUMENT,
     "the path is null"},
    {"a path that is not UTF-8",
     // Not through std::filesystem, which on Windows would re-encode the byte.
     [](Handles &h) {
         return dd_description_to_json(h.description, (h.folder.path().string() + "/bad\xff.json").c_str());
     },
     DD_E_ARGUMENT, "dd_description_to_json: the path is not UTF-8"},
    {"a second attach of an object", [](Handles &h) { return dd_graph_add_design_object(h.graph, h.object); },
     DD_E_MISUSE, "dd_graph_add_design_object: it is attached already"},
    {"a second attach of a graph", [](Handles &h) { return dd_description_add_design_graph(h.description, h.graph); },
     DD_E_MISUSE, "it is attached already"},
    {"metadata for a target referenced under another type",
     [](Handles &h) { return dd_object_add_reference_metadata_of_type(h.object, "uses", h.target, "k", "v"); },
     DD_E_MISUSE, "the target is not referenced under this type"},
    {"metadata for an object that is not referenced",
     [](Handles &h) { return dd_object_add_reference_metadata(h.target, h.object, "k", "v"); }, DD_E_MISUSE,
     "the target is not referenced under this type"},
};

void PrintTo(FailureCase const &c, std::ostream *os)
{
    *os << c.name;
}

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, SayWhyAndChangeNothing)
{
    FailureCase const &c = GetParam();
    Handles handles;
    std::string const before = handles.document();
    EXPECT_EQ(c.call(handles), c.status);
    EXPECT_EQ(dd_last_error(), c.status);
    EXPECT_EQ(dd_last_os_error(), 0);
    EXPECT_NE(std::string(dd_last_error_message()).find(c.cause), std::string::npos) << dd_last_error_message();
    EXPECT_EQ(handles.document(), before);
}

INSTANTIATE_TEST_SUITE_P(CInterface, Failures, testing::ValuesIn(failureCases), caseName<FailureCase>);

TEST(CInterface, AFailedWriteCarriesTheSystemsCodeAndMessage)
{
    Handles handles;
    std::string const path = (handles.folder / "missing" / "d.json").string();
    EXPECT_EQ(dd_description_to_json(handles.description, path.c_str()), DD_E_WRITE);
    EXPECT_EQ(dd_last_error(), DD_E_WRITE);
    std::string const message = dd_last_error_message();
    std::string const cause = "dd_description_to_json: the document could not be written: ";
    EXPECT_EQ(message.substr(0, cause.size()), cause);
#if defined(_WIN32)
    EXPECT_EQ(dd_last_os_error(), 3); // ERROR_PATH_NOT_FOUND
    EXPECT_GT(message.size(), cause.size());
#else
    EXPECT_EQ(dd_last_os_error(), ENOENT);
    EXPECT_EQ(message.substr(cause.size()), "No such file or directory");
#endif
    // The description is unchanged and writes again.
    EXPECT_FALSE(handles.document().empty());
}

// What the classes leave to the caller's care: a call on a handle whose
// node was freed is refused; naming such an object by its id is allowed.
TEST(CInterface, HandlesWhoseDocumentIsGone)
{
    dd_description *description = nullptr;
    dd_graph *attached = nullptr;
    dd_graph *loose = nullptr;
    dd_object *inAttached = nullptr;
    dd_object *inLoose = nullptr;
    dd_object *alive = nullptr;
    ASSERT_EQ(dd_description_create(&description), DD_OK);
    ASSERT_EQ(dd_graph_create(&attached), DD_OK);
    ASSERT_EQ(dd_graph_create(&loose), DD_OK);
    ASSERT_EQ(dd_object_create(&inAttached), DD_OK);
    ASSERT_EQ(dd_object_create(&inLoose), DD_OK);
    ASSERT_EQ(dd_object_create(&alive), DD_OK);
    ASSERT_EQ(dd_graph_add_design_object(attached, inAttached), DD_OK);
    ASSERT_EQ(dd_description_add_design_graph(description, attached), DD_OK);
    ASSERT_EQ(dd_graph_add_design_object(loose, inLoose), DD_OK);
    ASSERT_EQ(dd_object_add_reference(inAttached, inLoose), DD_OK);

    // The graph's handle goes; the graph and its object live on in the
    // description.
    ASSERT_EQ(dd_graph_destroy(attached), DD_OK);
    EXPECT_EQ(dd_object_set_display_name(inAttached, "still here"), DD_OK);
    // An unattached graph takes its objects with it.
    ASSERT_EQ(dd_graph_destroy(loose), DD_OK);
    EXPECT_EQ(dd_object_set_display_name(inLoose, "gone"), DD_E_MISUSE);
    EXPECT_NE(std::string(dd_last_error_message()).find("document was freed"), std::string::npos);
    EXPECT_EQ(dd_object_add_reference_metadata(inAttached, inLoose, "k", "v"), DD_OK);
    ASSERT_EQ(dd_description_destroy(description), DD_OK);

    struct Call {
        char const *what;
        std::function<dd_status()> call;
        dd_status status;
    };
    Call const calls[] = {
        {"a setter", [&] { return dd_object_set_about(inAttached, "x"); }, DD_E_MISUSE},
        {"metadata", [&] { return dd_object_add_metadata(inAttached, "k", "v"); }, DD_E_MISUSE},
        {"the version", [&] { return dd_object_set_version(inAttached, 1); }, DD_E_MISUSE},
        {"a reference", [&] { return dd_object_add_reference(inAttached, alive); }, DD_E_MISUSE},
        {"an attach", [&] { return dd_graph_add_design_object(nullptr, inAttached); }, DD_E_ARGUMENT},
        {"a reference to it", [&] { return dd_object_add_reference(alive, inAttached); }, DD_OK},
        {"metadata for it", [&] { return dd_object_add_reference_metadata(alive, inAttached, "k", "v"); }, DD_OK},
    };
    for (Call const &c : calls)
        EXPECT_EQ(c.call(), c.status) << c.what;

    dd_graph *other = nullptr;
    ASSERT_EQ(dd_graph_create(&other), DD_OK);
    EXPECT_EQ(dd_graph_add_root_design_object(other, inAttached), DD_OK);
    EXPECT_EQ(dd_graph_add_root_design_object(other, inLoose), DD_OK);
    EXPECT_EQ(dd_graph_add_design_object(other, inAttached), DD_E_MISUSE);
    for (dd_object *object : {inAttached, inLoose, alive})
        EXPECT_EQ(dd_object_destroy(object), DD_OK);
    EXPECT_EQ(dd_graph_destroy(other), DD_OK);
    EXPECT_EQ(dd_object_destroy(nullptr), DD_OK);
    EXPECT_EQ(dd_graph_destroy(nullptr), DD_OK);
    EXPECT_EQ(dd_description_destroy(nullptr), DD_OK);
}

TEST(CInterface, TheLastErrorIsTheThreadsOwnAndSurvivesSuccess)
{
    Handles handles;
    EXPECT_EQ(dd_object_set_about(handles.object, nullptr), DD_E_ARGUMENT);
    EXPECT_EQ(dd_object_set_about(handles.object, "fine"), DD_OK);
    EXPECT_EQ(dd_last_error(), DD_E_ARGUMENT);

    dd_status seenThere = -1;
    std::string messageThere;
    std::thread([&] {
        seenThere = dd_last_error();
        messageThere = dd_last_error_message();
        dd_graph_add_design_object(nullptr, nullptr);
    }).join();
    EXPECT_EQ(seenThere, DD_OK);
    EXPECT_EQ(messageThere, "");
    EXPECT_EQ(dd_last_error(), DD_E_ARGUMENT);
    EXPECT_NE(std::string(dd_last_error_message()).find("dd_object_set_about"), std::string::npos);
}

TEST(CInterface, VersionIsTheProjects)
{
    EXPECT_STREQ(dd_version(), DESIGNDESCRIPTION_TEST_VERSION);
    EXPECT_STREQ(DD_VERSION_STRING, DESIGNDESCRIPTION_TEST_VERSION);
    EXPECT_EQ(dd_version_number(), DD_VERSION_NUMBER);
    EXPECT_EQ(std::to_string(DD_VERSION_MAJOR) + "." + std::to_string(DD_VERSION_MINOR) + "."
                  + std::to_string(DD_VERSION_PATCH),
              DESIGNDESCRIPTION_TEST_VERSION);
}

} // namespace
