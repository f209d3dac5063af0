#ifndef VEXOCORE_STRING_UTF8STRING_H
#define VEXOCORE_STRING_UTF8STRING_H

#include <vexocore/Export.h>

#include <cstddef>

/// @brief The core library's texts: UTF-8 and wide strings and the decoding
/// between them.
namespace velmarin::quillmesh::core::string {

/// @brief A NUL-terminated UTF-8 text owned by the string.
///
/// Every text of the design model's interface is passed as one, by const
/// reference; a string literal converts implicitly.
///
/// The bytes are taken as given: nothing checks that they are valid UTF-8.
/// A null pointer gives the empty text, so string() is never null.
class VEXOCORE_EXPORT UTF8String {
public:
    /// @brief The empty text.
    UTF8String();
    /// @brief Copies the text up to its first NUL; a null pointer gives the
    /// empty text.
    ///
    /// Not explicit, so that a literal can be passed wherever a
    /// `UTF8String const &` is expected.
    /// @param text NUL-terminated UTF-8, or null.
    /// @throws std::bad_alloc when memory runs out.
    UTF8String(char const *text); // NOLINT(google-explicit-constructor)
    /// @brief Copies the other string's text.
    /// @param other The string to copy.
    /// @throws std::bad_alloc when memory runs out.
    UTF8String(UTF8String const &other);
    /// @brief Replaces the text by a copy of the other string's.
    /// @param other The string to copy.
    /// @return This string.
    /// @throws std::bad_alloc when memory runs out; the string is unchanged.
    UTF8String &operator=(UTF8String const &other);
    /// @brief Frees the text.
    ~UTF8String();

    /// @brief The text.
    /// @return The text, NUL-terminated, never null; valid until the string
    ///         changes or dies.
    char const *string() const noexcept;
    /// @brief The text, as string() gives it.
    /// @return The same pointer as string().
    operator char const *() const noexcept; // NOLINT(google-explicit-constructor)
    /// @brief The length.
    /// @return The length in bytes, without the terminating NUL.
    std::size_t size() const noexcept;

private:
    void assign(char const *text, std::size_t size);

    // Short texts, the common case for names and values, live inline.
    static constexpr std::size_t inlineCapacity = 23;
    char *m_text;
    std::size_t m_size;
    char m_inline[inlineCapacity + 1];
};

} // namespace velmarin::quillmesh::core::string

#endif
