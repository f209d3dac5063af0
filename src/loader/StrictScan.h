#ifndef DESIGNDESCRIPTION_SRC_LOADER_STRICTSCAN_H
#define DESIGNDESCRIPTION_SRC_LOADER_STRICTSCAN_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmarin::quillmesh::designdescription::loader {

// What a byte-by-byte reading of the whole file found: the first place
// where it is not JSON (RFC 8259) or not UTF-8, a byte-order mark among
// them, and the first whitespace between tokens or after the document,
// which the library never writes, with what it is. Slow beside the fast
// reader, it runs only when that one has found something to place.
struct ScanResult {
    bool json = true;
    std::uint64_t errorOffset = 0;
    std::string errorPointer;
    std::string errorReason;

    bool whitespace = false;
    std::uint64_t whitespaceOffset = 0;
    std::string whitespacePointer;
    std::string whitespaceReason;
};

// Containers nested deeper than this are refused, as the fast reader does.
inline constexpr std::size_t maxDepth = 1024;

// `foreignBytesInTexts` lets bytes that are not UTF-8 stand inside texts.
ScanResult strictScan(char const *bytes, std::size_t size, bool foreignBytesInTexts = false);

// The length of the UTF-8 sequence at `at` (1 to 4), or 0 where the bytes
// there are not UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t utf8Length(unsigned char const *bytes, std::size_t size, std::size_t at);

} // namespace velmarin::quillmesh::designdescription::loader

#endif
