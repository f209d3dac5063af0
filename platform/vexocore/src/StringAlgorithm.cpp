/*
 * Decodes NUL-terminated UTF-8 into wide text, one code point per pass of the loop, with the index
 * moved on only by a sequence that decodes. Malformed input yields an empty string, never a
 * partial one, so null, empty and malformed text look alike to the caller.
 */
#include <vexocore/string/StringAlgorithm.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace velmarin::quillmesh::core::string {

namespace {

constexpr bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// Decodes one sequence at `text[i]`; false on any malformed form.
bool decodeOne(unsigned char const *text, std::size_t &i, std::uint32_t &codePoint)
{
    unsigned char const lead = text[i];
    std::size_t length = 0;
    // The least value that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    std::uint32_t minimum = 0;
    if (lead < 0x80u) {
        codePoint = lead;
        ++i;
        return true;
    } else if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
        minimum = 0x80u;
        codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
        minimum = 0x800u;
        codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
        minimum = 0x10000u;
        codePoint = lead & 0x07u;
    } else {
        return false;
    }
    // A NUL is not a continuation byte, so this never reads past the end.
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(text[i + k]))
            return false;
        // E2 82 AC runs 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (text[i + k] & 0x3Fu);
    }
    // Surrogates are refused too, as they are no characters in UTF-8.
    if (codePoint < minimum || codePoint > 0x10FFFFu || (codePoint >= 0xD800u && codePoint <= 0xDFFFu))
        return false;
    i += length;
    return true;
}

} // namespace

WideString StringAlgorithm::UTF8Decode(char const *text)
{
    if (text == nullptr)
        return WideString();
    auto const *bytes = reinterpret_cast<unsigned char const *>(text);
    std::wstring wide;
    // Enough for any input: no sequence gives more wide units than it has bytes.
    wide.reserve(std::strlen(text));
    std::size_t i = 0;
    while (bytes[i] != 0) {
        std::uint32_t codePoint = 0;
        if (!decodeOne(bytes, i, codePoint))
            return WideString();
        if constexpr (sizeof(wchar_t) == 2) {
            if (codePoint >= 0x10000u) {
                // U+1F600 leaves 0xF600, which splits into D83D and DE00.
                codePoint -= 0x10000u;
                wide.push_back(static_cast<wchar_t>(0xD800u + (codePoint >> 10)));
                wide.push_back(static_cast<wchar_t>(0xDC00u + (codePoint & 0x3FFu)));
                continue;
            }
        }
        wide.push_back(static_cast<wchar_t>(codePoint));
    }
    return WideString(wide.data(), wide.size());
}

} // namespace velmarin::quillmesh::core::string
