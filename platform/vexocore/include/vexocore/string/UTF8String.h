#ifndef VEXOCORE_STRING_UTF8STRING_H
#define VEXOCORE_STRING_UTF8STRING_H

#include <vexocore/Export.h>

#include <cstddef>

namespace velmarin::quillmesh::core::string {

/// A NUL-terminated UTF-8 text owned by the string.
///
/// The bytes are taken as given: nothing checks that they are valid UTF-8.
/// A null pointer gives the empty text, so `string()` is never null.
class VEXOCORE_EXPORT UTF8String {
public:
    UTF8String();
    /// Copies the text up to its first NUL. Not explicit, so that a literal
    /// can be passed wherever a `UTF8String const &` is expected.
    UTF8String(char const *text); // NOLINT(google-explicit-constructor)
    UTF8String(UTF8String const &other);
    UTF8String &operator=(UTF8String const &other);
    ~UTF8String();

    /// The text, NUL-terminated; valid until the string changes or dies.
    char const *string() const noexcept;
    /// The same pointer as `string()`.
    operator char const *() const noexcept; // NOLINT(google-explicit-constructor)
    /// The length in bytes, without the terminating NUL.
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
