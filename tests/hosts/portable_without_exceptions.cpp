// The handles over the C interface in a host built without exceptions:
// a failed call is kept as the handle's first failure and changes nothing.
// Exits 0 when everything is as it should be.

#include <designdescription/dd.hpp>

#include <cstdio>
#include <cstring>

namespace portable = velmarin::quillmesh::designdescription::portable;

namespace {

int failures = 0;

void expect(bool condition, char const *what)
{
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    portable::DesignDescription description;
    portable::DesignGraph graph;
    portable::DesignObject object;
    portable::DesignObject target;
    expect(description.ok() && graph.ok() && object.ok(), "handles made");

    graph.designObject(object).designObject(object);
    expect(!graph.ok() && graph.status() == DD_E_MISUSE, "a second attach is kept as a misuse");
    object.displayName(nullptr).addReferenceMetadata(target, "k", "v");
    expect(object.status() == DD_E_ARGUMENT, "the first failure is the one kept");
    expect(std::strstr(portable::lastErrorMessage(), "not referenced") != nullptr, "the last error is the latest");
    object.reference(target);
    expect(object.status() == DD_E_ARGUMENT, "a later success keeps the first failure");
    expect(target.ok(), "other handles are untouched");

    description.designGraph(graph);
    char path[4096];
    std::snprintf(path, sizeof path, "%s/missing/d.json", argv[1]);
    expect(!description.toJson(path), "a write into a missing folder fails");
    expect(description.ok(), "a failed write is not kept in the handle");
    std::snprintf(path, sizeof path, "%s/d.json", argv[1]);
    expect(description.toJson(path), "the description still writes");
    return failures == 0 ? 0 : 1;
}
