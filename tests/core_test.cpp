// The core library's strings and file stream, as the design library uses
// them.

#include "StreamSupport.h"

#include <vexocore/io/FileDataWriteStream.h>
#include <vexocore/string/StringAlgorithm.h>
#include <vexocore/string/UTF8String.h>
#include <vexocore/string/WideString.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using velmarin::quillmesh::core::io::FileDataWriteStream;
using velmarin::quillmesh::core::string::StringAlgorithm;
using velmarin::quillmesh::core::string::UTF8String;
using namespace testsupport;

TEST(UTF8String, CopiesItsTextAndGivesTheEmptyTextForNull)
{
    // Short texts are held inline and long ones on the heap: copies and
    // assignments between every pair must hold their own text.
    std::string const texts[] = {"", "Bracket", std::string(23, 's'), std::string(24, 'l'), std::string(1000, 'h')};
    for (std::string const &from : texts) {
        std::string source = from;
        UTF8String text(source.c_str());
        // Overwrites the source after construction, so a UTF8String that had merely kept the
        // pointer would now read X's instead of its own text.
        source.assign(source.size(), 'X');
        UTF8String const copy = text;
        EXPECT_EQ(std::string(copy.string()), from);
        EXPECT_EQ(copy.size(), from.size());
        EXPECT_EQ(static_cast<char const *>(copy), copy.string());
        for (std::string const &to : texts) {
            UTF8String target(to.c_str());
            target = text;
            // Self-assignment has to keep the text: an operator that freed or overwrote its
            // storage before copying would lose it.
            text = text;
            EXPECT_EQ(std::string(target.string()), from) << to.size() << " <- " << from.size();
            EXPECT_EQ(std::string(text.string()), from);
        }
    }
    UTF8String const null(nullptr);
    ASSERT_NE(null.string(), nullptr);
    EXPECT_STREQ(null.string(), "");
}

TEST(UTF8Decode, DecodesEveryLengthOfSequence)
{
    struct Case {
        char const *utf8;
        std::wstring wide;
    };
    // Where wchar_t has two bytes, a code point above U+FFFF is expected as a surrogate pair. For
    // U+1F4A1, subtracting 0x10000 leaves 0xF4A1; its top ten bits, 0x3D, give 0xD83D and its low
    // ten bits, 0xA1, give 0xDCA1.
    Case const cases[] = {
        {"", L""},
        {"plain/path.json", L"plain/path.json"},
        {"\xC3\xA9", std::wstring(1, wchar_t(0xE9))},
        {"\xE2\x82\xAC", std::wstring(1, wchar_t(0x20AC))},
        {"\xEF\xBF\xBF", std::wstring(1, wchar_t(0xFFFF))},
        {"\xF0\x9F\x92\xA1",
         sizeof(wchar_t) == 2 ? std::wstring{wchar_t(0xD83D), wchar_t(0xDCA1)} : std::wstring(1, wchar_t(0x1F4A1))},
        {"\xF4\x8F\xBF\xBF",
         sizeof(wchar_t) == 2 ? std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)} : std::wstring(1, wchar_t(0x10FFFF))},
        {"a\xC3\xA9z", std::wstring{L'a', wchar_t(0xE9), L'z'}},
    };
    for (Case const &c : cases)
        EXPECT_EQ(std::wstring(StringAlgorithm::UTF8Decode(c.utf8).value()), c.wide) << c.utf8;
}

TEST(UTF8Decode, GivesTheEmptyTextForAnythingThatIsNotUtf8)
{
    // In order: stray continuation bytes, sequences cut short or broken by another byte, overlong
    // forms (E0 9F BF would be U+07FF, which fits in two bytes), the surrogates U+D800 and U+DFFF,
    // U+110000 just past the last code point, and lead bytes that UTF-8 does not have.
    char const *const invalid[] = {
        "\x80",
        "a\xBF",
        "\xC3",
        "\xC3(",
        "\xE2\x82",
        "\xF0\x9F\x92",
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFE",
        "\xFF",
    };
    // One bad byte rejects the whole text: "a\xBF" must give nothing, not the valid prefix "a". On
    // failure the first byte is printed as a number, since the text itself is not printable UTF-8.
    for (char const *text : invalid)
        EXPECT_STREQ(StringAlgorithm::UTF8Decode(text).value(), L"")
            << static_cast<unsigned>(static_cast<unsigned char>(text[0]));
    EXPECT_STREQ(StringAlgorithm::UTF8Decode(nullptr).value(), L"");
}

TEST(FileDataWriteStream, SmallAndLargeWritesReachTheFileInOrder)
{
    TempDir dir;
    fs::path const path = dir / "stream.bin";
    std::string expected;
    FileDataWriteStream stream(path.wstring().c_str(), 16);
    ASSERT_TRUE(stream.openForWrite());
    // Sizes chosen around the 16-byte buffer: 3 + 15 = 18 bytes overrun it, 16 match it exactly
    // and 100000 far exceed it. The single bytes after the larger pieces would land out of place
    // if a large write overtook buffered data.
    std::string const pieces[] = {"abc", std::string(15, 'b'),     std::string(16, 'c'),
                                  "d",   std::string(100000, 'e'), "f"};
    for (std::string const &piece : pieces) {
        EXPECT_EQ(stream.write(piece.data(), piece.size()), piece.size());
        expected += piece;
    }
    // The file is compared only after closing, because bytes may still be buffered or in the
    // temporary file until then.
    EXPECT_TRUE(stream.closeForWrite());
    EXPECT_EQ(readFile(path), expected);
}

TEST(FileDataWriteStream, WithoutAnOpenFileTakesNothingAndCloseFails)
{
    TempDir dir;
    FileDataWriteStream notOpened((dir / "never").wstring().c_str(), 4096);
    EXPECT_EQ(notOpened.write("abc", 3), 0u);
    EXPECT_FALSE(notOpened.closeForWrite());
    // Neither the constructor nor the failed write and close may create the file; only opening may
    // lead to one.
    EXPECT_FALSE(fs::exists(dir / "never"));
}

TEST_F(ExistingDocument, AStreamNotClosedLeavesTheFileAsItWas)
{
    // The stream is abandoned both ways, by leaving its scope normally and by stack unwinding, and
    // neither may commit the new bytes.
    for (bool const thrown : {false, true}) {
        std::string const what = thrown ? "unwound by an exception" : "destroyed";
        try {
            // A small buffer, so that the bytes are in the temporary file.
            FileDataWriteStream stream(path.wstring().c_str(), 16);
            ASSERT_TRUE(stream.openForWrite());
            ASSERT_EQ(stream.write(newBytes.data(), newBytes.size()), newBytes.size());
            EXPECT_EQ(readFile(path), oldBytes) << what << ": the target changed before closing";
            if (thrown)
                throw std::runtime_error("host failure");
        } catch (std::runtime_error const &) {
        }
        // Checked outside the try block, so that the stream's destructor has already run in both
        // cases.
        expectUntouched(what);
    }
}
