// What the handles of dd.hpp throw reaches the host's handler: each misuse
// below throws portable::Error with the library's code and message, through
// a frame whose locals are destroyed on the way. Exits 0 when all do.
#include <designdescription/dd.hpp>

#include <stdio.h>
#include <string.h>

namespace portable = velmarin::quillmesh::designdescription::portable;

namespace {

// Counts up over the whole run and is never reset, so a case is judged by the difference from the
// value read just before it.
int destroyed = 0;

struct Witness {
    ~Witness() { ++destroyed; }
};

// One signature serves all cases, so lambdas without captures convert to the plain function
// pointer; a case leaves the handles it does not need unnamed.
struct Case {
    char const *name;
    void (*misuse)(portable::DesignGraph &graph, portable::DesignObject &object, portable::DesignObject &other);
    dd_status code;
    char const *cause;
};

Case const cases[] = {
    {"an object attached twice",
     [](portable::DesignGraph &graph, portable::DesignObject &object, portable::DesignObject &) {
         // The first call of the chain attaches the object; the second is the misuse.
         graph.designObject(object).designObject(object);
     },
     DD_E_MISUSE, "attached already"},
    {"a null text",
     [](portable::DesignGraph &, portable::DesignObject &object, portable::DesignObject &) {
         object.displayName(static_cast<char const *>(nullptr));
     },
     DD_E_ARGUMENT, "is null"},
    {"metadata for a target not referenced",
     [](portable::DesignGraph &, portable::DesignObject &object, portable::DesignObject &other) {
         // Nothing has made object refer to other, so there is no reference to hold the pair.
         object.addReferenceMetadata(other, "quantity", "4");
     },
     DD_E_MISUSE, "not referenced"},
};

// Throws from below a frame that holds a local with a destructor.
void misuseWithWitness(Case const &c, portable::DesignGraph &graph, portable::DesignObject &object,
                       portable::DesignObject &other)
{
    // Has to be built before the call: unwinding destroys only locals whose construction is
    // complete.
    Witness witness;
    c.misuse(graph, object, other);
}

} // namespace

int main()
{
    int failures = 0;
    for (Case const &c : cases) {
        // New handles for each case, so that what one case attached cannot change the next.
        portable::DesignGraph graph;
        portable::DesignObject object;
        portable::DesignObject other;
        int const before = destroyed;
        bool thrown = false;
        try {
            misuseWithWitness(c, graph, object, other);
        } catch (portable::Error const &error) {
            thrown = true;
            // The code must match exactly, the message only contain the cause.
            if (error.code() != c.code || strstr(error.what(), c.cause) == nullptr) {
                fprintf(stderr, "%s: code %d, message \"%s\"; expected code %d and \"%s\"\n", c.name, error.code(),
                        error.what(), c.code, c.cause);
                ++failures;
            }
        } catch (...) {
            // Marks the case as thrown, so that it is not also reported as having thrown nothing;
            // the check of the local below still runs.
            thrown = true;
            fprintf(stderr, "%s: something other than portable::Error was thrown\n", c.name);
            ++failures;
        }
        if (!thrown) {
            fprintf(stderr, "%s: nothing was thrown\n", c.name);
            ++failures;
        } else if (destroyed != before + 1) {
            fprintf(stderr, "%s: the throwing frame's local was not destroyed\n", c.name);
            ++failures;
        }
    }
    if (failures == 0)
        printf("%d misuses thrown and caught\n", static_cast<int>(sizeof cases / sizeof cases[0]));
    return failures == 0 ? 0 : 1;
}
