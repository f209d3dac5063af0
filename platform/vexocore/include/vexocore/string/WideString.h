#ifndef VEXOCORE_STRING_WIDESTRING_H
#define VEXOCORE_STRING_WIDESTRING_H

#include <vexocore/Export.h>

#include <cstddef>

namespace velmarin::quillmesh::core::string {

/// @brief A NUL-terminated wide text owned by the string: UTF-16 where
/// `wchar_t` has 16 bits (Windows), one code point per `wchar_t` elsewhere.
///
/// File paths take this form on their way to the system (see
/// StringAlgorithm::UTF8Decode() and io::FileDataWriteStream). Every
/// constructor and the assignment throw std::bad_alloc when memory runs out.
class VEXOCORE_EXPORT WideString {
public:
    /// @brief The empty text.
    WideString();
    /// @brief Copies the text up to its first NUL; a null pointer gives the
    /// empty text.
    /// @param text NUL-terminated wide text, or null.
    explicit WideString(wchar_t const *text);
    /// @brief Copies @p size wide characters, which must not contain a NUL.
    /// @param text At least @p size wide characters.
    /// @param size The number of wide characters to copy.
    WideString(wchar_t const *text, std::size_t size);
    /// @brief Copies the other string's text.
    /// @param other The string to copy.
    WideString(WideString const &other);
    /// @brief Replaces the text by a copy of the other string's.
    /// @param other The string to copy.
    /// @return This string.
    WideString &operator=(WideString const &other);
    /// @brief Frees the text.
    ~WideString();

    /// @brief The text.
    /// @return The text, NUL-terminated, never null; valid until the string
    ///         changes or dies.
    wchar_t const *value() const noexcept;
    /// @brief The length.
    /// @return The length in wide characters, without the terminating NUL.
    std::size_t size() const noexcept;

private:
    wchar_t *m_text;
    std::size_t m_size;
};

} // namespace velmarin::quillmesh::core::string

#endif
