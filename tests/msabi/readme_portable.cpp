// The README's host program on the handles of dd.hpp, built by a compiler
// of the Microsoft ABI without a C++ standard library: the C headers in
// place of <cerrno>, <cstdio> and <cstring>, and the library's message on
// Windows, where the handles leave errno as it is.
#include <designdescription/dd.hpp>

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace dd = velmarin::quillmesh::designdescription::portable;

int main(int argc, char **argv)
{
    char const *path = argc > 1 ? argv[1] : "bracket-assembly.json";

    dd::DesignObject bracket; // id 1
    dd::DesignObject bolt;    // id 2
    dd::DesignGraph graph;    // dated now
    dd::DesignDescription description;

    description.id("design-42").name("Bracket assembly").currentVersion("2");
    graph.creatingService("modeler");
    bracket.relativePath("parts/bracket.step").displayName("Bracket").version(3);
    bolt.relativePath("parts/bolt.step").displayName("Bolt M8");
    bracket.reference(bolt).addReferenceMetadata(bolt, "quantity", "4");
    graph.designObject(bracket).designObject(bolt).rootDesignObject(bracket);
    description.designGraph(graph);

    if (!description.toJson(path)) {
#if defined(_WIN32)
        fprintf(stderr, "could not write %s: %s\n", path, dd::lastErrorMessage());
#else
        fprintf(stderr, "could not write %s: %s\n", path, strerror(errno));
#endif
        return 1;
    }
    return 0;
}
