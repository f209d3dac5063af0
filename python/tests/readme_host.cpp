// The README's host program through the C++ classes, to hold the Python
// program's document against.
#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dd = velmarin::quillmesh::designdescription;

int main(int argc, char **argv)
{
    // The output path is optional; without one the file lands in the working directory.
    char const *path = argc > 1 ? argv[1] : "bracket-assembly.json";

    dd::DesignObject bracket;
    dd::DesignObject bolt;
    dd::DesignGraph graph;
    dd::DesignDescription description;

    description.id("design-42").name("Bracket assembly").currentVersion("2");
    graph.creatingService("modeler");
    bracket.relativePath("parts/bracket.step").displayName("Bracket").version(3);
    // The bolt gets no version, so the document holds an object with one and an object without.
    bolt.relativePath("parts/bolt.step").displayName("Bolt M8");
    // The reference goes before its metadata, which needs a reference to belong to.
    bracket.reference(bolt).addReferenceMetadata(bolt, "quantity", "4");
    graph.designObject(bracket).designObject(bolt).rootDesignObject(bracket);
    description.designGraph(graph);

    // errno is read straight after the failure, before other calls can change it.
    if (!description.toJson(path)) {
        std::fprintf(stderr, "could not write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}
