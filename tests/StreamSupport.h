#ifndef DESIGNDESCRIPTION_TESTS_STREAMSUPPORT_H
#define DESIGNDESCRIPTION_TESTS_STREAMSUPPORT_H

// What the tests of replacing files share on every system: the old and the
// new bytes, writing through a stream, and a folder holding a document that
// a failure must leave as it was.

#include "TestSupport.h"

#include <vexocore/io/FileDataWriteStream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <sys/stat.h>
#endif

namespace testsupport {

inline std::string const oldBytes(5000, 'o');

// Long enough to need several flushes of a small buffer, and not one
// repeated byte, so that a lost or doubled piece shows.
inline std::string const newBytes = [] {
    std::string bytes;
    for (int i = 0; bytes.size() < 20000; ++i)
        bytes += std::to_string(i) + ',';
    return bytes;
}();

using Names = std::set<fs::path>;

inline Names namesIn(fs::path const &dir)
{
    Names names;
    for (fs::directory_entry const &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

// Writes the bytes through a stream in pieces of `piece` bytes, calling
// `beforeClose` between the last write and closing; true when the stream
// opened, took every piece and closed.
inline bool writeThrough(fs::path const &path, std::string const &bytes, std::size_t bufferSize = 4096,
                         std::size_t piece = std::string::npos, std::function<void()> const &beforeClose = {})
{
    velmarin::quillmesh::core::io::FileDataWriteStream stream(path.wstring().c_str(), bufferSize);
    if (!stream.openForWrite())
        return false;
    bool took = true;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        std::size_t const n = std::min(piece, bytes.size() - at);
        took = stream.write(bytes.data() + at, n) == n && took;
    }
    if (beforeClose)
        beforeClose();
    return stream.closeForWrite() && took;
}

// What the system keeps about a file besides its bytes: the type and mode
// on POSIX, the attributes on Windows.
inline unsigned long fileState(fs::path const &path)
{
#if defined(_WIN32)
    return ::GetFileAttributesW(path.wstring().c_str());
#else
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
#endif
}

// A folder with an existing document, which only its owner may read and
// write, and an empty subfolder; expectUntouched checks that both are as
// they were and that nothing else appeared.
class ExistingDocument : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << oldBytes;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_directory(dir / "folder");
        remember();
    }

    // The document's state as it is now is what must stay.
    void remember() { state = fileState(path); }

    void expectUntouched(std::string const &what)
    {
        EXPECT_EQ(readFile(path), oldBytes) << what;
        EXPECT_EQ(fileState(path), state) << what;
        EXPECT_EQ(namesIn(dir.path()), (Names{"document.json", "folder"})) << what;
        EXPECT_TRUE(fs::is_empty(dir / "folder")) << what;
    }

    TempDir dir;
    fs::path const path = dir / "document.json";
    unsigned long state = 0;
};

} // namespace testsupport

#endif
