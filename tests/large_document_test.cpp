// Documents larger than 4 GiB: one written whole, byte for byte, while
// writing adds only a buffer to the memory the tree takes; one read back. A few objects with long
// texts keep it quick; a text of control bytes prints six bytes for each of
// its own, so the tree holds a sixth of the document.

#include "TestSupport.h"

#include <designdescription/DesignDescription.h>
#include <designdescription/DesignGraph.h>
#include <designdescription/DesignObject.h>
#include <designdescription/dd.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// A file of the test's own, removed at the end of its scope.
struct Removed {
    fs::path path;
    ~Removed() { fs::remove(path); }
};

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
    Removed const removed{path};
    Removed const removedSmall{small};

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

// A document past 4 GiB read back: a text of 4 GiB and more in the first
// object, written around the library's frame, and a second object that
// stands past 4 GiB, whose texts and id the loader finds there.
TEST(LargeDocument, ReadsBackADocumentPastFourGibibytes)
{
    constexpr std::uint64_t length = (std::uint64_t{4} << 30) + (std::uint64_t{1} << 20);
    fs::path const folder = DESIGNDESCRIPTION_TEST_BUILD_DIR;
    if (fs::space(folder).available < length + (std::uint64_t{1} << 30))
        GTEST_SKIP() << "needs " << ((length >> 30) + 2) << " GiB free in " << folder;
    fs::path const path = folder / "large-read.json";
    fs::path const small = folder / "large-read-frame.json";
    Removed const removed{path};
    Removed const removedSmall{small};

    dd::DesignObject big;
    dd::DesignObject far;
    dd::DesignGraph graph;
    dd::DesignDescription description;
    big.about("@text@");
    far.displayName("past 4 GiB").metadata("k", "v").version(7);
    big.reference(far);
    graph.designObject(big).designObject(far);
    description.designGraph(graph);
    ASSERT_TRUE(description.toJson(small.string().c_str()));
    std::string const frame = readFile(small);
    std::size_t const marker = frame.find("@text@");
    ASSERT_NE(marker, std::string::npos);
    {
        std::ofstream out(path, std::ios::binary);
        out << frame.substr(0, marker);
        std::string const chunk(std::size_t{1} << 24, 'p');
        for (std::uint64_t written = 0; written < length;) {
            std::uint64_t const part = std::min<std::uint64_t>(chunk.size(), length - written);
            out.write(chunk.data(), static_cast<std::streamsize>(part));
            written += part;
        }
        out << frame.substr(marker + 6);
        ASSERT_TRUE(out.flush());
    }

    dd_document *opened = nullptr;
    ASSERT_EQ(dd_document_open(path.string().c_str(), 0, &opened), DD_OK) << dd_last_error_message();
    std::unique_ptr<dd_document, dd_status (*)(dd_document *)> const loaded(opened, dd_document_close);
    char const *text = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(dd_document_object_text(loaded.get(), 0, DD_OBJECT_ABOUT, &text, &size), DD_OK);
    ASSERT_EQ(size, length);
    EXPECT_EQ(std::string(text + size - 4, 4), "pppp");
    ASSERT_EQ(dd_document_object_text(loaded.get(), 1, DD_OBJECT_DISPLAY_NAME, &text, &size), DD_OK);
    EXPECT_EQ(std::string(text, size), "past 4 GiB");
    std::int32_t id = 0, target = 0;
    std::uint32_t version = 0;
    char const *key = nullptr, *value = nullptr;
    std::size_t keySize = 0, valueSize = 0, found = 0;
    ASSERT_EQ(dd_document_object_id(loaded.get(), 1, &id), DD_OK);
    ASSERT_EQ(dd_document_object_version(loaded.get(), 1, &version), DD_OK);
    EXPECT_EQ(version, 7u);
    ASSERT_EQ(dd_document_metadata(loaded.get(), 1, 0, &key, &keySize, &value, &valueSize), DD_OK);
    EXPECT_EQ(std::string(key, keySize) + "=" + std::string(value, valueSize), "k=v");
    ASSERT_EQ(dd_document_reference_id(loaded.get(), 0, 0, 0, &target), DD_OK);
    ASSERT_EQ(dd_document_find(loaded.get(), target, &found), DD_OK);
    EXPECT_EQ(target, id);
    EXPECT_EQ(found, 1u);
}
