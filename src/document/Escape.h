#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_ESCAPE_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_ESCAPE_H

#include <cstddef>

// Texts as they stand between the quotes of a JSON string, escaped exactly
// as cJSON's printer escapes them: '"' and '\' with a backslash, the
// control bytes 0x08, 0x0C, 0x0A, 0x0D and 0x09 as \b \f \n \r \t, the other
// bytes below 0x20 as \u00xx in lower case, and every other byte (0x7F and
// all from 0x80 on included) as it is.

namespace velmarin::quillmesh::designdescription::document {

// What one byte can grow to.
inline constexpr std::size_t longestEscape = 6;

// The escaped length of `length` bytes of `text`.
std::size_t escapedLength(char const *text, std::size_t length) noexcept;

// Writes `length` bytes of `text` escaped, escapedLength(text, length) bytes,
// and returns their end.
char *writeEscaped(char *out, char const *text, std::size_t length) noexcept;

} // namespace velmarin::quillmesh::designdescription::document

#endif
