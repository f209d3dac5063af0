#ifndef VEXOCORE_STRING_WIDESTRING_H
#define VEXOCORE_STRING_WIDESTRING_H

#include <vexocore/Export.h>

#include <cstddef>

namespace velmarin::quillmesh::core::string {

/// A NUL-terminated wide text owned by the string: UTF-16 where `wchar_t`
/// has 16 bits (Windows), one code point per `wchar_t` elsewhere.
class VEXOCORE_EXPORT WideString {
public:
    WideString();
    /// Copies the text up to its first NUL; a null pointer gives the empty text.
    explicit WideString(wchar_t const *text);
    /// Copies `size` wide characters, which must not contain a NUL.
    WideString(wchar_t const *text, std::size_t size);
    WideString(WideString const &other);
    WideString &operator=(WideString const &other);
    ~WideString();

    /// The text, NUL-terminated; valid until the string changes or dies.
    wchar_t const *value() const noexcept;
    /// The length in wide characters, without the terminating NUL.
    std::size_t size() const noexcept;

private:
    wchar_t *m_text;
    std::size_t m_size;
};

} // namespace velmarin::quillmesh::core::string

#endif
