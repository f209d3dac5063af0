// Replacing files on Windows with the core library's stream: the old file
// stays whole whenever the replacement cannot be made, and a pipe takes the
// bytes directly, with every byte it refused reported on closing.

#include "StreamSupport.h"

#include <designdescription/DesignDescription.h>
#include <vexocore/io/FileDataWriteStream.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <windows.h>

using velmarin::quillmesh::core::io::FileDataWriteStream;
namespace dd = velmarin::quillmesh::designdescription;
using namespace testsupport;

namespace {

// A handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle() { close(); }
    Handle(Handle const &) = delete;
    Handle &operator=(Handle const &) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        if (valid())
            ::CloseHandle(m_handle);
        m_handle = handle;
    }
    void close() { reset(); }

private:
    HANDLE m_handle;
};

// Another program's handle on the file, sharing only what `share` allows.
HANDLE openElsewhere(fs::path const &path, DWORD share)
{
    return ::CreateFileW(path.wstring().c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

// A named pipe of this process, waiting for one writer.
class Pipe {
public:
    Pipe()
    {
        static std::atomic<unsigned> serial{0};
        m_name = L"\\\\.\\pipe\\designdescription-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
            + std::to_wstring(serial++);
        m_server = ::CreateNamedPipeW(m_name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0,
                                      nullptr);
    }
    ~Pipe() { closeReader(); }
    Pipe(Pipe const &) = delete;
    Pipe &operator=(Pipe const &) = delete;

    std::wstring const &name() const { return m_name; }
    bool valid() const { return m_server != INVALID_HANDLE_VALUE; }
    void closeReader()
    {
        if (valid())
            ::CloseHandle(m_server);
        m_server = INVALID_HANDLE_VALUE;
    }
    // True once a writer has connected.
    bool waitForWriter() { return ::ConnectNamedPipe(m_server, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED; }
    // Frees a reader that still waits because its writer never came.
    void releaseReader() const
    {
        HANDLE const writer = ::CreateFileW(m_name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (writer != INVALID_HANDLE_VALUE)
            ::CloseHandle(writer);
    }
    // Waits for the writer and reads until it closes.
    std::string readAll()
    {
        std::string received;
        if (!waitForWriter())
            return received;
        char chunk[65536];
        DWORD n = 0;
        while (::ReadFile(m_server, chunk, sizeof chunk, &n, nullptr) && n > 0)
            received.append(chunk, n);
        return received;
    }

private:
    std::wstring m_name;
    HANDLE m_server = INVALID_HANDLE_VALUE;
};

} // namespace

TEST_F(ExistingDocument, IsReplacedWholeAndNoOtherFileStays)
{
    for (std::size_t const bufferSize : {16, 4096, 65536}) {
        ASSERT_TRUE(writeThrough(path.wstring(), newBytes, bufferSize, 1000)) << bufferSize;
        EXPECT_EQ(readFile(path), newBytes) << bufferSize;
        EXPECT_EQ(namesIn(dir.path()), (Names{"document.json", "folder"})) << bufferSize;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << oldBytes;
    }
}

TEST_F(ExistingDocument, PathsThatCannotTakeTheFileFailAndTouchNothing)
{
    struct Case {
        char const *what;
        std::wstring path;
    };
    Case const cases[] = {
        {"the empty path", L""},
        {"a missing folder", (dir / "missing" / "document.json").wstring()},
        {"a folder", (dir / "folder").wstring()},
        {"a folder with a trailing backslash", (dir / "folder").wstring() + L"\\"},
        {"a file used as a folder", (path / "inner.json").wstring()},
        {"a name with a character Windows forbids", (dir / "folder").wstring() + L"\\doc?.json"},
        {"a name over 255 characters", (dir / "folder" / std::string(256, 'n')).wstring()},
    };
    for (Case const &c : cases) {
        EXPECT_FALSE(writeThrough(c.path, newBytes)) << c.what;
        expectUntouched(c.what);
    }
}

TEST_F(ExistingDocument, AFileThatMayNotBeReplacedStaysWhole)
{
    struct Case {
        char const *what;
        DWORD attributes;  // of the old file
        DWORD shareBefore; // of a handle held from before opening, or
        DWORD shareWhile;  // of one taken while the stream writes
    };
    DWORD constexpr none = ~DWORD{0};
    Case const cases[] = {
        {"a read-only file", FILE_ATTRIBUTE_READONLY, none, none},
        {"a file open elsewhere for reading only", FILE_ATTRIBUTE_ARCHIVE, FILE_SHARE_READ, none},
        // Opening succeeds; the replacement has to fail, and undo itself.
        {"a file opened elsewhere, without delete sharing, during the write", FILE_ATTRIBUTE_ARCHIVE, none,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
    };
    for (Case const &c : cases) {
        ASSERT_TRUE(::SetFileAttributesW(path.wstring().c_str(), c.attributes)) << c.what;
        remember();
        Handle before(c.shareBefore == none ? INVALID_HANDLE_VALUE : openElsewhere(path, c.shareBefore));
        ASSERT_EQ(before.valid(), c.shareBefore != none) << c.what;
        Handle during(INVALID_HANDLE_VALUE);
        bool const written = writeThrough(path.wstring(), newBytes, 16, 1000, [&] {
            if (c.shareWhile != none) {
                during.reset(openElsewhere(path, c.shareWhile));
                EXPECT_TRUE(during.valid()) << c.what;
            }
        });
        EXPECT_FALSE(written) << c.what;
        before.close();
        during.close();
        expectUntouched(c.what);
        ASSERT_TRUE(::SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

// The replacement takes over the old file's attributes, as it takes its
// access list and streams; read-only is refused above.
TEST_F(ExistingDocument, AReplacementKeepsTheFilesAttributes)
{
    struct Case {
        char const *what;
        DWORD attributes;
    };
    Case const cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN},
        {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {"not indexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
    };
    DWORD constexpr kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    for (Case const &c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << oldBytes;
        ASSERT_TRUE(::SetFileAttributesW(path.wstring().c_str(), c.attributes)) << c.what;
        if ((::GetFileAttributesW(path.wstring().c_str()) & kept) != c.attributes) {
            std::printf("skipped: this system does not set %s\n", c.what);
            continue;
        }

        EXPECT_TRUE(writeThrough(path.wstring(), newBytes)) << c.what;
        EXPECT_EQ(readFile(path), newBytes) << c.what;
        DWORD const after = ::GetFileAttributesW(path.wstring().c_str());
        EXPECT_EQ(after & kept, c.attributes & kept) << c.what;
        EXPECT_EQ(namesIn(dir.path()), (Names{"document.json", "folder"})) << c.what;
        ASSERT_TRUE(::SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_NORMAL));
    }
}

TEST(FileDataWriteStreamPipe, APipeIsWrittenDirectly)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.valid());
    // More than the pipe holds, so the writer has to wait for the reader.
    std::string bytes;
    while (bytes.size() < 300000)
        bytes += newBytes;
    std::string received;
    std::thread reader([&] { received = pipe.readAll(); });
    bool const written = writeThrough(pipe.name(), bytes);
    if (!written)
        pipe.releaseReader();
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received.size(), bytes.size());
    EXPECT_TRUE(received == bytes);
}

TEST(FileDataWriteStreamPipe, CloseReportsBytesThatAPipeWithoutReaderRefused)
{
    // The stream keeps nothing back: a write of any size is refused at
    // once, and closing says so again.
    for (std::size_t const size : {std::size_t{3}, std::size_t{10000}}) {
        Pipe pipe;
        ASSERT_TRUE(pipe.valid());
        FileDataWriteStream stream(pipe.name().c_str(), 4096);
        ASSERT_TRUE(stream.openForWrite()) << size << " bytes";
        pipe.closeReader();
        std::string const bytes(size, 'x');
        EXPECT_EQ(stream.write(bytes.data(), bytes.size()), 0u) << size << " bytes";
        EXPECT_FALSE(stream.closeForWrite()) << size << " bytes";
    }
}

TEST(ToJson, ReportsADocumentThatThePipeRefused)
{
    // More than the pipe holds, so that the one write waits for the reader,
    // which goes as soon as the stream has connected.
    dd::DesignDescription description;
    description.name(std::string(1 << 20, 'n').c_str());
    Pipe pipe;
    ASSERT_TRUE(pipe.valid());
    std::atomic<bool> connected{false};
    std::thread reader([&] {
        connected = pipe.waitForWriter();
        pipe.closeReader();
    });
    std::string const path(pipe.name().begin(), pipe.name().end());
    EXPECT_FALSE(description.toJson(path.c_str()));
    EXPECT_TRUE(connected) << "toJson never opened the pipe";
    pipe.releaseReader();
    reader.join();
}
