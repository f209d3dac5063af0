/*
 * Builds a one-object design document through the public headers alone and writes it to the path
 * given as the sole argument, reporting the outcome as exit code.
 */
#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <cstdio>

namespace dd = velmarin::quillmesh::designdescription;

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    dd::DesignObject object;
    dd::DesignGraph graph;
    dd::DesignDescription description;
    object.displayName("from a host");
    graph.designObject(object);
    description.id("consumer").designGraph(graph);
    return description.toJson(argv[1]) ? 0 : 1;
}
