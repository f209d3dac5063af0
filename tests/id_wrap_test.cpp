// Ids at the ends of the signed 32-bit range. Links the library's sources
// statically to set the process-wide counter, which the shared library
// keeps to itself.

#include "TestSupport.h"

#include "model/IdCounter.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <string>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

TEST(IdWrap, CounterWrapsModulo2To32AndEveryIdPrintsInFull)
{
    dd::detail::designObjectIdCounter = 2147483647u;
    dd::DesignObject max;
    dd::DesignObject min;
    dd::detail::designObjectIdCounter = 4294967295u;
    dd::DesignObject minusOne;
    dd::DesignObject zero;
    dd::DesignObject one;

    max.reference(min).addReferenceMetadata(min, "k", "v").reference(minusOne).reference(zero);
    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.designObject(max).designObject(min).rootDesignObject(min).rootDesignObject(max).rootDesignObject(one);
    description.designGraph(graph);
    std::string const graphs = graphsOf(write(description));

    EXPECT_NE(graphs.find(R"("rootIds":[-2147483648,2147483647,1])"), std::string::npos) << graphs;
    EXPECT_NE(graphs.find(R"({"id":2147483647,"version":0)"), std::string::npos) << graphs;
    EXPECT_NE(graphs.find(R"({"id":-2147483648,"version":0)"), std::string::npos) << graphs;
    EXPECT_NE(graphs.find(R"("ids":[-2147483648,-1,0],"relationships":[{"id":-2147483648,"metadata":{"k":"v"}}])"),
              std::string::npos)
        << graphs;
}
