// A host program: describes a bracket held by four bolts and writes the
// design description document to the path given (bracket-assembly.json by
// default), then prints the path and the file's size.

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace dd = velmarin::quillmesh::designdescription;

int main(int argc, char **argv)
{
    char const *const path = argc > 1 ? argv[1] : "bracket-assembly.json";

    dd::DesignObject bracket;
    dd::DesignObject bolt;
    dd::DesignGraph graph;
    dd::DesignDescription description;

    description.id("design-42").name("Bracket assembly").currentVersion("2");
    graph.creatingService("modeler");
    bracket.relativePath("parts/bracket.step")
        .displayName("Bracket")
        .contentType("model/step")
        .version(3)
        .metadata("material", "steel");
    bolt.relativePath("parts/bolt.step").displayName("Bolt M8").contentType("model/step");
    bracket.reference(bolt).addReferenceMetadata(bolt, "quantity", "4");
    graph.designObject(bracket).designObject(bolt).rootDesignObject(bracket);
    description.designGraph(graph);

    if (!description.toJson(path)) {
        std::fprintf(stderr, "could not write %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    std::ifstream written(path, std::ios::binary | std::ios::ate);
    std::printf("wrote %s (%lld bytes)\n", path, static_cast<long long>(written.tellg()));
    return 0;
}
