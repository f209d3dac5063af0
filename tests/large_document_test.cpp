// A document larger than 4 GiB: written whole, byte for byte, while writing
// adds only a buffer to the memory the tree takes. A few objects with long
// texts keep it quick; a text of control bytes prints six bytes for each of
// its own, so the tree holds a sixth of the document.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// The process's resident and peak resident memory, in bytes.
std::size_t statusField(char const *name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name, 0) == 0)
            return std::stoull(line.substr(std::string(name).size())) * 1024;
    }
    ADD_FAILURE() << name << " not in /proc/self/status";
    return 0;
}

// Makes the peak resident memory start again from the resident memory now.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::string readAt(std::FILE *file, std::uint64_t at, std::size_t size)
{
    std::string bytes(size, '\0');
    EXPECT_EQ(fseeko(file, static_cast<off_t>(at), SEEK_SET), 0);
    EXPECT_EQ(std::fread(bytes.data(), 1, size, file), size);
    return bytes;
}

} // namespace

TEST(LargeDocument, WritesMoreThanFourGibibytesWithOnlyABuffer)
{
    constexpr std::uint64_t escaped = std::uint64_t{700} << 20; // printed as \u0001 each
    constexpr std::uint64_t plain = std::uint64_t{64} << 20;
    constexpr std::uint64_t expectedText = 6 * escaped + plain;
    static_assert(expectedText > (std::uint64_t{4} << 30));

    fs::path const folder = DESIGNDESCRIPTION_TEST_BUILD_DIR;
    fs::space_info const space = fs::space(folder);
    if (space.available < expectedText + (std::uint64_t{1} << 30))
        GTEST_SKIP() << "needs " << ((expectedText >> 30) + 1) << " GiB free in " << folder << ", has "
                     << (space.available >> 30) << " GiB";
    fs::path const path = folder / "large-document.json";
    fs::path const small = folder / "large-document-frame.json";
    struct Removed {
        fs::path path;
        ~Removed() { fs::remove(path); }
    } removed{path}, removedSmall{small};

    dd::DesignObject escapedObject;
    dd::DesignObject plainObject;
    dd::DesignGraph graph;
    dd::DesignDescription description;
    graph.designObject(escapedObject).designObject(plainObject).rootDesignObject(escapedObject);
    description.designGraph(graph);

    // The frame around the two texts, from the same tree with markers.
    escapedObject.displayName("@escaped@");
    plainObject.about("@plain@");
    ASSERT_TRUE(description.toJson(small.string().c_str()));
    std::string const frame = readFile(small);
    std::size_t const first = frame.find("@escaped@");
    std::size_t const second = frame.find("@plain@");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    std::string const before = frame.substr(0, first);
    std::string const between = frame.substr(first + 9, second - first - 9);
    std::string const after = frame.substr(second + 7);

    {
        std::string text(escaped, '\x01');
        escapedObject.displayName(text.c_str());
        text.assign(plain, 'p');
        plainObject.about(text.c_str());
    }

    std::size_t const resident = statusField("VmRSS:");
    ASSERT_TRUE(resetPeak()) << "cannot reset the peak resident memory";
    ASSERT_TRUE(description.toJson(path.string().c_str()));
    std::size_t const added = statusField("VmHWM:") - resident;

    std::uint64_t const size = fs::file_size(path);
    std::uint64_t const expected = before.size() + between.size() + after.size() + expectedText;
    ASSERT_EQ(size, expected);
    EXPECT_LT(added, size / 4) << "writing added " << (added >> 20) << " MiB to the peak resident memory";
    std::printf("wrote %llu bytes; writing added %zu MiB to the peak resident memory\n",
                static_cast<unsigned long long>(size), added >> 20);

    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.string().c_str(), "rb"), std::fclose);
    ASSERT_TRUE(file);
    // Both ends, and where one text ends and the frame goes on.
    EXPECT_EQ(readAt(file.get(), 0, before.size() + 12), before + "\\u0001\\u0001");
    EXPECT_EQ(readAt(file.get(), before.size() + 6 * escaped - 6, between.size() + 8), "\\u0001" + between + "pp");
    EXPECT_EQ(readAt(file.get(), size - after.size() - 2, after.size() + 2), "pp" + after);
}
