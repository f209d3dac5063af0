// A graph's creation date: the local time of construction in the process's
// time zone, as the C runtime converts it.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// Sets TZ for the C runtime, and puts back what was there when it ends.
class TimeZoneScope {
public:
    TimeZoneScope()
    {
        if (char const *old = std::getenv("TZ"))
            m_old = old;
    }
    ~TimeZoneScope()
    {
        if (m_old)
            set(m_old->c_str());
        else
            set(nullptr);
    }
    TimeZoneScope(TimeZoneScope const &) = delete;
    TimeZoneScope &operator=(TimeZoneScope const &) = delete;

    // Null takes TZ away, back to the system's zone.
    static void set(char const *zone)
    {
#if defined(_WIN32)
        ::_putenv_s("TZ", zone ? zone : "");
        ::_tzset();
#else
        if (zone)
            ::setenv("TZ", zone, 1);
        else
            ::unsetenv("TZ");
        ::tzset();
#endif
    }

private:
    std::optional<std::string> m_old;
};

// The time `seconds` after `utc`, as a creation date.
std::string shifted(std::time_t utc, long seconds)
{
    std::time_t const at = utc + seconds;
    std::tm const *const fields = std::gmtime(&at);
    char text[32];
    std::size_t const n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", fields);
    return std::string(text, n);
}

std::string dateOf(dd::DesignGraph &graph)
{
    dd::DesignDescription description;
    description.designGraph(graph);
    std::string const graphs = graphsOf(write(description));
    std::string const member = R"({"creationDate":")";
    EXPECT_EQ(graphs.compare(0, member.size(), member), 0) << graphs;
    return graphs.substr(member.size(), 19);
}

} // namespace

TEST(CreationDate, IsTheLocalTimeOfTheProcessTimeZone)
{
    struct Case {
        char const *zone; // as TZ has it: hours west of UTC, names of three letters
        long east;        // seconds ahead of UTC
    };
    // Zones without daylight saving time, so that the offset is fixed; they
    // reach the day before and the day after in UTC.
    Case const cases[] = {
        {"UTC0", 0},
        {"IST-5:30", 5L * 3600 + 30L * 60},
        {"NPT-5:45", 5L * 3600 + 45L * 60},
        {"XYZ+11", -11L * 3600},
        {"ABC-14", 14L * 3600},
    };
    TimeZoneScope const restore;
    for (Case const &c : cases) {
        TimeZoneScope::set(c.zone);
        std::time_t const before = std::time(nullptr);
        dd::DesignGraph graph;
        std::time_t const after = std::time(nullptr);
        std::string const date = dateOf(graph);
        EXPECT_TRUE(date == shifted(before, c.east) || date == shifted(after, c.east))
            << c.zone << ": " << date << ", UTC " << shifted(before, 0);
    }
}
