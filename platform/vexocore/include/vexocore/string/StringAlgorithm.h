#ifndef VEXOCORE_STRING_STRINGALGORITHM_H
#define VEXOCORE_STRING_STRINGALGORITHM_H

#include <vexocore/Export.h>
#include <vexocore/string/WideString.h>

namespace velmarin::quillmesh::core::string {

/// @brief Conversions between the core library's texts; not instantiable.
class VEXOCORE_EXPORT StringAlgorithm {
public:
    /// @brief Nothing to construct: the operations are static.
    StringAlgorithm() = delete;

    /// @brief Decodes NUL-terminated UTF-8 into wide text: one `wchar_t` per
    /// code point, or a surrogate pair for a code point above U+FFFF where
    /// `wchar_t` has 16 bits.
    ///
    /// Text that is not valid UTF-8 (a stray or missing continuation byte,
    /// an overlong form, a surrogate, a value above U+10FFFF) gives the empty
    /// text, never a guess: a path decoded from it names no file.
    /// @param text NUL-terminated UTF-8; a null pointer gives the empty text.
    /// @return The decoded text.
    /// @throws std::bad_alloc when memory runs out.
    static WideString UTF8Decode(char const *text);
};

} // namespace velmarin::quillmesh::core::string

#endif
