#ifndef VEXOCORE_STRING_STRINGALGORITHM_H
#define VEXOCORE_STRING_STRINGALGORITHM_H

#include <vexocore/Export.h>
#include <vexocore/string/WideString.h>

namespace velmarin::quillmesh::core::string {

class VEXOCORE_EXPORT StringAlgorithm {
public:
    StringAlgorithm() = delete;

    /// Decodes NUL-terminated UTF-8 into wide text: one `wchar_t` per code
    /// point, or a surrogate pair for a code point above U+FFFF where
    /// `wchar_t` has 16 bits.
    ///
    /// Text that is not valid UTF-8 (a stray or missing continuation byte,
    /// an overlong form, a surrogate, a value above U+10FFFF) gives the empty
    /// text, never a guess: a path decoded from it names no file. A null
    /// pointer gives the empty text too.
    static WideString UTF8Decode(char const *text);
};

} // namespace velmarin::quillmesh::core::string

#endif
