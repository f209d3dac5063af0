// Design object ids: one process-wide sequence from 1, used up by every
// object constructed, and by nothing else.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

TEST(IdSequence, ObjectsTakeIdsInConstructionOrderAndOnlyObjectsUseThemUp)
{
    dd::DesignObject first;
    {
        dd::DesignObject neverAttached;
    }
    auto otherDescription = std::make_unique<dd::DesignDescription>();
    auto otherGraph = std::make_unique<dd::DesignGraph>();
    dd::DesignObject third;
    {
        // An object in a graph that is never attached uses up its id too.
        dd::DesignGraph unattached;
        dd::DesignObject fourth;
        unattached.designObject(fourth);
    }
    dd::DesignObject fifth;

    dd::DesignDescription description;
    dd::DesignGraph graph;
    graph.designObject(first).designObject(third).designObject(fifth).rootDesignObject(fifth).rootDesignObject(first);
    description.designGraph(graph);
    std::string const graphs = graphsOf(write(description));

    EXPECT_NE(graphs.find(R"("rootIds":[5,1])"), std::string::npos) << graphs;
    std::regex const objectId(R"re(\{"id":(-?\d+),"version")re");
    std::string ids;
    for (std::sregex_iterator it(graphs.begin(), graphs.end(), objectId), end; it != end; ++it)
        ids += (*it)[1].str() + " ";
    EXPECT_EQ(ids, "1 3 5 ");
}
