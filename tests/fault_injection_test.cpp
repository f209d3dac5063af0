// Allocation failure everywhere: every allocation that the library makes,
// through cJSON's hooks or operator new, is made to fail in turn. After the
// failing call the model must be in the state before or after that call,
// nothing may leak, and the rest of the work must still give the document
// that a run without failures gives.
//
// Links the library's sources statically so that the id counter can be
// reset between runs and belongs to the state that is compared.

#include "TestSupport.h"

#include "model/IdCounter.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace fault {

// Allocations are counted while armed; the failAt-th fails, and with
// failAfter every one after it too.
bool armed = false;
// Counts allocations while armed. runOnce sets it back to 0 before arming, so the number an
// allocation gets depends on the steps alone.
long long count = 0;
long long failAt = 0;
bool failAfter = false;
// Stays set once an allocation has failed, until runOnce clears it for the next run. runOnce
// breaks off the steps by it, and cStep compares it before and after a call.
bool fired = false;
long long live = 0;

bool shouldFail() noexcept
{
    if (!armed)
        return false;
    ++count;
    if (count == failAt || (failAfter && count > failAt)) {
        fired = true;
        return true;
    }
    return false;
}

// Each block carries a header that says whether it was made while
// tracking, so that `live` counts exactly the tracked blocks still held,
// whenever they are freed.
constexpr std::size_t header = 16;
// Separate from armed, because a run goes on tracking blocks after failing has stopped, while it
// finishes the steps and destroys the handles.
bool tracking = false;

void *allocate(std::size_t size) noexcept
{
    if (shouldFail())
        return nullptr;
    // Goes to malloc directly, since operator new below calls this function. Moving the result by
    // 16 bytes keeps it aligned to 16 when malloc's block is.
    auto *block = static_cast<unsigned char *>(std::malloc(size + header));
    if (block == nullptr)
        return nullptr;
    block[0] = tracking ? 1 : 0;
    if (tracking)
        ++live;
    return block + header;
}

void release(void *p) noexcept
{
    if (p == nullptr)
        return;
    auto *block = static_cast<unsigned char *>(p) - header;
    // Goes by the mark made at allocation and not by the present value of tracking. A block made
    // in a run and freed under Paused still counts down, and one made before the run does not.
    if (block[0] == 1)
        --live;
    std::free(block);
}

void *CJSON_CDECL cjsonMalloc(std::size_t size)
{
    // cJSON gets null for a refused allocation, as from malloc, where operator new throws. Blocks
    // from here must come back through cjsonFree, which steps back over the header.
    return allocate(size);
}

void CJSON_CDECL cjsonFree(void *p)
{
    release(p);
}

// Suspends failing and tracking, for the test's own work in the middle of
// a run.
class Paused {
public:
    // The old values are kept here and put back by the destructor, so pauses can nest: snapshot
    // called under writeOver's pause leaves that pause in force, and the outer one restores the
    // run's values.
    Paused()
        : m_armed(armed)
        , m_tracking(tracking)
    {
        armed = false;
        tracking = false;
    }
    ~Paused()
    {
        armed = m_armed;
        tracking = m_tracking;
    }
    Paused(Paused const &) = delete;
    Paused &operator=(Paused const &) = delete;

private:
    bool m_armed;
    bool m_tracking;
};

} // namespace fault

// Replaces the global operator for the whole program, so the standard library's and the test's own
// allocations come through here beside the library's, and are counted while armed.
void *operator new(std::size_t size)
{
    if (void *p = fault::allocate(size))
        return p;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    if (void *p = fault::allocate(size))
        return p;
    throw std::bad_alloc();
}

void *operator new(std::size_t size, std::nothrow_t const &) noexcept
{
    return fault::allocate(size);
}

void *operator new[](std::size_t size, std::nothrow_t const &) noexcept
{
    return fault::allocate(size);
}

// The forms of new and delete have to be replaced together, since release expects the header that
// allocate puts in front of a block.
void operator delete(void *p) noexcept
{
    fault::release(p);
}

void operator delete[](void *p) noexcept
{
    fault::release(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    fault::release(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    fault::release(p);
}

namespace {

struct Context {
    Context()
    {
        // The room is taken before runOnce arms, so push_back in a step does not grow the list,
        // and a new handle is not lost between its construction and its storing. Steps that make
        // more than 4 descriptions, 4 graphs or 8 objects would need more room.
        descriptions.reserve(4);
        graphs.reserve(4);
        objects.reserve(8);
    }
    ~Context() { teardown(); }
    Context(Context const &) = delete;
    Context &operator=(Context const &) = delete;

    // In the order hosts destroy: the description, then graphs, then objects.
    void teardown()
    {
        descriptions.clear();
        graphs.clear();
        objects.clear();
        for (dd_description *description : cDescriptions)
            dd_description_destroy(description);
        for (dd_graph *graph : cGraphs)
            dd_graph_destroy(graph);
        for (dd_object *object : cObjects)
            dd_object_destroy(object);
        // Emptied because runOnce calls teardown itself and the destructor calls it again; handles
        // left in the lists would be destroyed twice.
        cDescriptions.clear();
        cGraphs.clear();
        cObjects.clear();
    }

    dd::DesignDescription &d(std::size_t i) { return *descriptions.at(i); }
    dd::DesignGraph &g(std::size_t i) { return *graphs.at(i); }
    dd::DesignObject &o(std::size_t i) { return *objects.at(i); }

    TempDir files;
    std::vector<std::unique_ptr<dd::DesignDescription>> descriptions;
    std::vector<std::unique_ptr<dd::DesignGraph>> graphs;
    std::vector<std::unique_ptr<dd::DesignObject>> objects;
    // The same through the C interface; reserved, so that keeping a handle
    // allocates nothing.
    std::vector<dd_description *> cDescriptions = std::vector<dd_description *>(4);
    std::vector<dd_graph *> cGraphs = std::vector<dd_graph *>(4);
    std::vector<dd_object *> cObjects = std::vector<dd_object *>(8);
    // Set by a C step that said it ran out of memory: it must have changed
    // nothing.
    bool reportedNoMemory = false;
};

// run must be repeatable: when a failure left no effect, runOnce calls it once more on the same
// context. It may throw std::bad_alloc or fail quietly, and fault::fired tells runOnce about both.
struct Step {
    char const *what;
    std::function<void(Context &)> run;
};

// What the library holds: the handles made, the next id, and every
// description's document with dates masked.
std::string snapshot(Context &context)
{
    // Writing the documents allocates, and those allocations must not be counted, fail or show up
    // as leaks.
    fault::Paused paused;
    // The counter is part of the state, so an id used up by a constructor that failed shows as a
    // difference even before an object is attached.
    std::string state = std::to_string(context.descriptions.size()) + " descriptions, "
        + std::to_string(context.graphs.size()) + " graphs, " + std::to_string(context.objects.size())
        + " objects, next id " + std::to_string(dd::detail::designObjectIdCounter);
    for (auto &description : context.descriptions) {
        fs::path const path = context.files / "snapshot.json";
        EXPECT_TRUE(description->toJson(path.string().c_str()));
        state += "\n" + maskDates(readFile(path));
        fs::remove(path);
    }
    for (dd_description *description : context.cDescriptions) {
        if (description == nullptr)
            continue;
        fs::path const path = context.files / "snapshot.json";
        EXPECT_EQ(dd_description_to_json(description, path.string().c_str()), DD_OK) << dd_last_error_message();
        state += "\nC: " + maskDates(readFile(path));
        fs::remove(path);
    }
    return state;
}

Step makeDescription()
{
    // make_unique finishes before push_back starts, so a constructor that throws leaves the list,
    // and the number in snapshot, as it was.
    return {"DesignDescription()",
            [](Context &c) { c.descriptions.push_back(std::make_unique<dd::DesignDescription>()); }};
}
Step makeGraph()
{
    return {"DesignGraph()", [](Context &c) { c.graphs.push_back(std::make_unique<dd::DesignGraph>()); }};
}
Step makeObject()
{
    return {"DesignObject()", [](Context &c) { c.objects.push_back(std::make_unique<dd::DesignObject>()); }};
}

// toJson over a file that exists: afterwards the file holds either its old
// bytes (and toJson said false) or the whole document (and it said true),
// and no other file is left in the folder.
Step writeOver()
{
    return {"toJson over an existing file", [](Context &c) {
                // Built while armed, so allocations for these paths belong to the sweep too. One
                // that fails throws out of the step before the file is touched, and runOnce then
                // runs the step again.
                fs::path const folder = c.files / "out";
                fs::path const target = folder / "document.json";
                std::string before;
                {
                    fault::Paused paused;
                    fs::create_directories(folder);
                    // The old bytes are put there when no file exists yet. A later writeOver step
                    // finds the document of the earlier one and has to replace that.
                    if (!fs::exists(target)) {
                        std::FILE *f = std::fopen(target.string().c_str(), "wb");
                        std::fputs("old bytes", f);
                        std::fclose(f);
                    }
                    before = readFile(target);
                }
                // A throw must leave the file as it was too; the step passes
                // it on once the file is checked.
                bool written = false;
                std::exception_ptr thrown;
                try {
                    written = c.d(0).toJson(target.string().c_str());
                } catch (...) {
                    thrown = std::current_exception();
                }
                fault::Paused paused;
                std::string const after = readFile(target);
                if (written) {
                    // snapshot writes the current model to another file and puts a line break
                    // before each document, so the search matches from a document's first byte.
                    std::string const expected = snapshot(c);
                    EXPECT_NE(expected.find("\n" + maskDates(after)), std::string::npos) << after;
                } else {
                    EXPECT_EQ(after, before);
                }
                std::size_t entries = 0;
                for ([[maybe_unused]] auto const &entry : fs::directory_iterator(folder))
                    ++entries;
                EXPECT_EQ(entries, 1u) << "a stray file next to the target";
                if (thrown)
                    std::rethrow_exception(thrown);
            }};
}

// A step through the C interface: a failed allocation must come back as
// DD_E_NOMEM (for a write also as a failed write for want of memory), and
// anything else as success.
Step cStep(char const *what, std::function<dd_status(Context &)> const &call)
{
    return {what, [what, call](Context &c) {
                // fired stays set while runOnce finishes the steps after a failure. Comparing it
                // with the value from before the call limits the demand for an out-of-memory
                // status to the call in which the allocation failed; later calls must return
                // DD_OK.
                bool const firedBefore = fault::fired;
                dd_status const status = call(c);
                fault::Paused paused;
                if (fault::fired && !firedBefore) {
                    bool const noMemory =
                        status == DD_E_NOMEM || (status == DD_E_WRITE && dd_last_os_error() == ENOMEM);
                    EXPECT_TRUE(noMemory) << what << " said " << status << " (" << dd_last_error_message()
                                          << ") when an allocation failed";
                    // runOnce reads this and then accepts nothing but the state before the step,
                    // where otherwise the state after it would do as well.
                    c.reportedNoMemory = noMemory;
                } else {
                    EXPECT_EQ(status, DD_OK) << what << ": " << dd_last_error_message();
                }
            }};
}

// Makes a C handle into its slot, which stays null when that fails.
template <typename Handle>
Step cMake(char const *what, dd_status (*create)(Handle **), std::vector<Handle *> Context::*handles, std::size_t slot)
{
    // The arguments are captured by value, since the step runs after cMake has returned. create
    // gets the address of a slot in the context's own list, so teardown finds the handle as soon
    // as it is stored.
    return cStep(what, [create, handles, slot](Context &c) { return create(&(c.*handles).at(slot)); });
}

struct Sweep {
    long long allocations = 0;
    int unsound = 0;
    int leaks = 0;
};

// One run of the steps with the failAt-th allocation failing (and, with
// failAfter, all after it). Returns false once no allocation failed, that
// is, when failAt is past the last allocation of the steps.
bool runOnce(std::vector<Step> const &steps, std::vector<std::string> const &states, long long failAt, bool failAfter,
             Sweep &sweep)
{
    long long const liveBefore = fault::live;
    bool failed = false;
    // Switched on before the Context exists and off after it is gone, so the context's own blocks
    // cancel out and a rise in live is what the run left behind.
    fault::tracking = true;
    {
        // The reference run in sweep also starts at 1. The ids in the documents and the next id in
        // snapshot are compared with it, so another start would make equal states look different.
        dd::detail::designObjectIdCounter = 1;
        Context context;
        fault::count = 0;
        fault::failAt = failAt;
        fault::failAfter = failAfter;
        fault::fired = false;
        fault::armed = true;
        std::size_t i = 0;
        for (; i < steps.size(); ++i) {
            try {
                steps[i].run(context);
            } catch (std::bad_alloc const &) {
            }
            // Asks fired and not the exception, since a failure can also come back as false or as
            // a status, and a call may even succeed in spite of it.
            if (fault::fired)
                break;
        }
        fault::armed = false;
        failed = fault::fired;
        if (failed) {
            // The failing call took full effect or none.
            std::string const state = snapshot(context);
            // states[i] was taken before step i and states[i + 1] after it, so a failure in step 0
            // is compared with states[0] and states[1]. A step whose change does not show yet,
            // such as a setter on an unattached object, equals both; it counts as none and is run
            // again.
            bool const none = state == states[i];
            bool const full = state == states[i + 1];
            if (context.reportedNoMemory && !none) {
                // gtest keeps the message after the run ends, so its memory is taken untracked;
                // otherwise the report itself would count as a leak.
                fault::Paused paused;
                ++sweep.unsound;
                ADD_FAILURE() << "allocation " << failAt << (failAfter ? " on" : "") << " failing in step " << i << " ("
                              << steps[i].what << ") was reported as out of memory, yet the call changed:\n"
                              << state << "\nbefore:\n"
                              << states[i];
            } else if (!none && !full) {
                fault::Paused paused;
                ++sweep.unsound;
                ADD_FAILURE() << "allocation " << failAt << (failAfter ? " on" : "") << " failing in step " << i << " ("
                              << steps[i].what << ") left a state that is neither before nor after it:\n"
                              << state << "\nbefore:\n"
                              << states[i] << "\nafter:\n"
                              << states[i + 1];
            } else {
                // What was not done is done again, and the rest must give the
                // same document as a run without failures.
                for (std::size_t j = none ? i : i + 1; j < steps.size(); ++j)
                    steps[j].run(context);
                // A lost or doubled change that did not show at the failure comes out here, once
                // the later steps have attached the nodes.
                std::string const final = snapshot(context);
                if (final != states.back()) {
                    fault::Paused paused;
                    ++sweep.unsound;
                    ADD_FAILURE() << "after allocation " << failAt << (failAfter ? " on" : "") << " failed in step "
                                  << i << " (" << steps[i].what << "), finishing the work gave\n"
                                  << final << "\ninstead of\n"
                                  << states.back();
                }
            }
        }
        // With failAfter, the handles are destroyed without memory too: count has already reached
        // failAt, so each further allocation fails. Releasing must therefore work when nothing can
        // be allocated.
        fault::armed = failAfter && failed;
        // Called explicitly, because the destructor of context runs after armed has been switched
        // off.
        context.teardown();
        fault::armed = false;
    }
    fault::tracking = false;
    // Compared once context is gone. A run that freed what it took is back at liveBefore; a
    // difference of 2 means two blocks still held.
    if (fault::live != liveBefore) {
        ++sweep.leaks;
        ADD_FAILURE() << "allocation " << failAt << (failAfter ? " on" : "") << " failing leaks "
                      << fault::live - liveBefore << " allocations";
    }
    return failed;
}

void sweep(char const *name, std::vector<Step> const &steps)
{
    cJSON_Hooks hooks{fault::cjsonMalloc, fault::cjsonFree};
    // Set before the sweep makes its first cJSON node. Memory taken through one pair of hooks must
    // be freed through the same pair, because release expects a header that plain malloc does not
    // write.
    cJSON_InitHooks(&hooks);

    // The states before the first step and after each one, without failures.
    std::vector<std::string> states;
    {
        dd::detail::designObjectIdCounter = 1;
        Context context;
        states.push_back(snapshot(context));
        for (Step const &step : steps) {
            step.run(context);
            states.push_back(snapshot(context));
        }
    }
    for (bool const failAfter : {false, true}) {
        Sweep result;
        long long k = 1;
        // Ends at the first run in which nothing failed. If the steps allocate 50 times, runs 1 to
        // 50 return true and run 51 returns false, so k - 1 is 50.
        while (runOnce(steps, states, k, failAfter, result))
            ++k;
        result.allocations = k - 1;
        std::cout << name
                  << (failAfter ? ", every allocation from the k-th on failing: " : ", the k-th allocation failing: ")
                  << result.allocations << " allocation points swept, " << result.unsound << " unsound, "
                  << result.leaks << " leaking\n";
        // Zero would mean that no allocation was counted, and the sweep would have tested nothing.
        EXPECT_GT(result.allocations, 0);
    }
    // Null brings back cJSON's default malloc and free. It comes after the contexts are destroyed,
    // because a block with a header must not reach the plain free.
    cJSON_InitHooks(nullptr);
}

} // namespace

TEST(FaultInjection, ExampleDocumentInHostOrder)
{
    // The objects are filled in before they are attached, so their setters leave the visible state
    // unchanged; what they did is checked by the comparison with the last state.
    sweep("example document",
          {
              makeObject(),
              makeObject(),
              makeGraph(),
              makeDescription(),
              {"id", [](Context &c) { c.d(0).id("design-42"); }},
              {"name", [](Context &c) { c.d(0).name("Bracket assembly"); }},
              {"currentVersion", [](Context &c) { c.d(0).currentVersion("2"); }},
              {"creatingService", [](Context &c) { c.g(0).creatingService("modeler"); }},
              {"relativePath", [](Context &c) { c.o(0).relativePath("parts/bracket.step"); }},
              {"displayName", [](Context &c) { c.o(0).displayName("Bracket"); }},
              {"contentType", [](Context &c) { c.o(0).contentType("model/step"); }},
              {"version", [](Context &c) { c.o(0).version(3); }},
              {"metadata", [](Context &c) { c.o(0).metadata("material", "steel"); }},
              {"relativePath", [](Context &c) { c.o(1).relativePath("parts/bolt.step"); }},
              {"displayName", [](Context &c) { c.o(1).displayName("Bolt M8"); }},
              {"contentType", [](Context &c) { c.o(1).contentType("model/step"); }},
              {"reference", [](Context &c) { c.o(0).reference(c.o(1)); }},
              {"addReferenceMetadata", [](Context &c) { c.o(0).addReferenceMetadata(c.o(1), "quantity", "4"); }},
              {"designObject", [](Context &c) { c.g(0).designObject(c.o(0)); }},
              {"designObject", [](Context &c) { c.g(0).designObject(c.o(1)); }},
              {"rootDesignObject", [](Context &c) { c.g(0).rootDesignObject(c.o(0)); }},
              {"designGraph", [](Context &c) { c.d(0).designGraph(c.g(0)); }},
              writeOver(),
          });
}

// The description's name goes from a longer text to a shorter one, and a metadata key is repeated.
// The file is written twice, so the second writeOver replaces a document and not the old bytes.
TEST(FaultInjection, EverySetterOnAttachedNodes)
{
    // Everything is attached first, so that each change shows in the state.
    sweep("every setter",
          {
              makeDescription(),
              makeGraph(),
              {"designGraph", [](Context &c) { c.d(0).designGraph(c.g(0)); }},
              makeObject(),
              makeObject(),
              {"designObject", [](Context &c) { c.g(0).designObject(c.o(0)); }},
              {"designObject", [](Context &c) { c.g(0).designObject(c.o(1)); }},
              {"id", [](Context &c) { c.d(0).id("design-7"); }},
              {"name", [](Context &c) { c.d(0).name("a longer name than before"); }},
              {"name", [](Context &c) { c.d(0).name("x"); }},
              {"currentVersion", [](Context &c) { c.d(0).currentVersion("3"); }},
              {"creatingService", [](Context &c) { c.g(0).creatingService("modeler"); }},
              {"about", [](Context &c) { c.o(0).about("about"); }},
              {"relativePath", [](Context &c) { c.o(0).relativePath("a/b.step"); }},
              {"displayName", [](Context &c) { c.o(0).displayName("shown"); }},
              {"contentType", [](Context &c) { c.o(0).contentType("model/step"); }},
              {"version", [](Context &c) { c.o(0).version(4294967295u); }},
              {"metadata", [](Context &c) { c.o(0).metadata("k", "v"); }},
              {"metadata", [](Context &c) { c.o(0).metadata("k", "again"); }},
              // Past the first size of the text that holds the pairs.
              {"metadata", [](Context &c) { c.o(0).metadata("long", std::string(100, 'x').c_str()); }},
              {"rootDesignObject", [](Context &c) { c.g(0).rootDesignObject(c.o(1)); }},
              {"rootDesignObject", [](Context &c) { c.g(0).rootDesignObject(c.o(0)); }},
              makeGraph(),
              {"creatingService", [](Context &c) { c.g(1).creatingService("second"); }},
              {"designGraph", [](Context &c) { c.d(0).designGraph(c.g(1)); }},
              writeOver(),
              {"displayName", [](Context &c) { c.o(1).displayName("changed after writing"); }},
              writeOver(),
          });
}

TEST(FaultInjection, ReferencesWithRelationships)
{
    // The order of the steps picks the cases. A target must be referenced before its metadata
    // counts, and the pair for type none has no effect because no such reference exists. The 9000
    // quotes print as 18000 characters, each with its backslash.
    sweep("references",
          {
              makeDescription(),
              makeGraph(),
              {"designGraph", [](Context &c) { c.d(0).designGraph(c.g(0)); }},
              makeObject(),
              makeObject(),
              makeObject(),
              {"designObject", [](Context &c) { c.g(0).designObject(c.o(0)); }},
              {"reference new entry", [](Context &c) { c.o(0).reference(c.o(1)); }},
              {"reference existing entry", [](Context &c) { c.o(0).reference(c.o(2)); }},
              {"reference typed", [](Context &c) { c.o(0).reference("part-of", c.o(1)); }},
              {"metadata creating relationships",
               [](Context &c) { c.o(0).addReferenceMetadata(c.o(1), "quantity", "4"); }},
              {"metadata into a relationship", [](Context &c) { c.o(0).addReferenceMetadata(c.o(1), "unit", "pcs"); }},
              {"metadata appending a relationship",
               [](Context &c) { c.o(0).addReferenceMetadata(c.o(2), "quantity", "1"); }},
              {"typed metadata", [](Context &c) { c.o(0).addReferenceMetadata("part-of", c.o(1), "k", "v"); }},
              {"metadata dropped", [](Context &c) { c.o(0).addReferenceMetadata("none", c.o(1), "k", "v"); }},
              {"reference after relationships", [](Context &c) { c.o(0).reference(c.o(0)); }},
              // A first pair that needs an escape and more than a chunk
              // holds, then one more: both grow the relationship's text.
              {"escaped large first pair",
               [](Context &c) { c.o(0).addReferenceMetadata(c.o(0), "k", std::string(9000, '"')); }},
              {"pair after an escaped one", [](Context &c) { c.o(0).addReferenceMetadata(c.o(0), "n", "\n"); }},
              writeOver(),
          });
}

TEST(FaultInjection, ManyTargetsAndTypes)
{
    // Past the sizes that the object's reference bookkeeping keeps inline.
    std::vector<Step> steps = {
        makeDescription(),
        makeGraph(),
        {"designGraph", [](Context &c) { c.d(0).designGraph(c.g(0)); }},
    };
    for (int i = 0; i < 7; ++i)
        steps.push_back(makeObject());
    steps.push_back({"designObject", [](Context &c) { c.g(0).designObject(c.o(0)); }});
    for (std::size_t i = 1; i < 7; ++i) {
        // i is captured by value because the step runs after the loop has ended. The reference has
        // to come first, or the metadata in the next step would be dropped.
        steps.push_back({"reference", [i](Context &c) { c.o(0).reference(c.o(i)); }});
        steps.push_back({"addReferenceMetadata", [i](Context &c) { c.o(0).addReferenceMetadata(c.o(i), "k", "v"); }});
    }
    for (int t = 0; t < 10; ++t) {
        // Each step captures its own copy of this text, so the pointer from c_str() is valid
        // whenever the step runs.
        std::string const type = "type-" + std::to_string(t);
        steps.push_back({"reference typed", [type](Context &c) { c.o(0).reference(type.c_str(), c.o(1)); }});
    }
    // Aims at the entry added last: x-ref and type-0 to type-8 come before it, which makes it the
    // eleventh.
    steps.push_back({"typed metadata", [](Context &c) { c.o(0).addReferenceMetadata("type-9", c.o(1), "k", "v"); }});
    steps.push_back(writeOver());
    sweep("many targets and types", steps);
}

TEST(FaultInjection, ThroughTheCInterface)
{
    auto write = [](Context &c) {
        fs::path const path = c.files / "c.json";
        dd_status const status = dd_description_to_json(c.cDescriptions[0], path.string().c_str());
        fault::Paused paused;
        fs::remove(path);
        return status;
    };
    // The description, the graph and the first object are joined before the setters run, so their
    // changes show in snapshot at once. The second object is attached near the end, when the first
    // already refers to it.
    sweep("the C interface",
          {
              cMake("dd_description_create", dd_description_create, &Context::cDescriptions, 0),
              cMake("dd_graph_create", dd_graph_create, &Context::cGraphs, 0),
              cMake("dd_object_create", dd_object_create, &Context::cObjects, 0),
              cMake("dd_object_create", dd_object_create, &Context::cObjects, 1),
              cStep("dd_description_add_design_graph",
                    [](Context &c) { return dd_description_add_design_graph(c.cDescriptions[0], c.cGraphs[0]); }),
              cStep("dd_graph_add_design_object",
                    [](Context &c) { return dd_graph_add_design_object(c.cGraphs[0], c.cObjects[0]); }),
              cStep("dd_description_set_name",
                    [](Context &c) { return dd_description_set_name(c.cDescriptions[0], "Bracket assembly"); }),
              cStep("dd_graph_set_creating_service",
                    [](Context &c) { return dd_graph_set_creating_service(c.cGraphs[0], "modeler"); }),
              cStep("dd_object_set_display_name",
                    [](Context &c) { return dd_object_set_display_name(c.cObjects[0], "Bracket"); }),
              cStep("dd_object_add_metadata",
                    [](Context &c) { return dd_object_add_metadata(c.cObjects[0], "material", "steel"); }),
              cStep("dd_object_add_reference",
                    [](Context &c) { return dd_object_add_reference(c.cObjects[0], c.cObjects[1]); }),
              cStep("dd_object_add_reference_of_type",
                    [](Context &c) { return dd_object_add_reference_of_type(c.cObjects[0], "uses", c.cObjects[1]); }),
              cStep("dd_object_add_reference_metadata",
                    [](Context &c) {
                        return dd_object_add_reference_metadata(c.cObjects[0], c.cObjects[1], "quantity", "4");
                    }),
              cStep("dd_object_add_reference_metadata_of_type",
                    [](Context &c) {
                        // Needs the reference of type uses made two steps earlier; without it the
                        // pair would be dropped.
                        return dd_object_add_reference_metadata_of_type(c.cObjects[0], "uses", c.cObjects[1], "k", "v");
                    }),
              cStep("dd_graph_add_root_design_object",
                    [](Context &c) { return dd_graph_add_root_design_object(c.cGraphs[0], c.cObjects[0]); }),
              cStep("dd_graph_add_design_object",
                    [](Context &c) { return dd_graph_add_design_object(c.cGraphs[0], c.cObjects[1]); }),
              cStep("dd_description_to_json", write),
          });
}
