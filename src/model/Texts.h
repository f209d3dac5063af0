#ifndef DESIGNDESCRIPTION_SRC_MODEL_TEXTS_H
#define DESIGNDESCRIPTION_SRC_MODEL_TEXTS_H

#include <designdescription/DesignObject.h>
#include <vexocore/string/UTF8String.h>

#include <string_view>

// The forms in which the handle classes take a text, each made the view
// that the model passes down: measured once, and holding no NUL, so that
// every form gives what a UTF8String made of the same text would hold.

namespace velmarin::quillmesh::designdescription::detail {

inline std::string_view measured(core::string::UTF8String const &text) noexcept
{
    return textView(text);
}

// Null is the empty text, as it is for a UTF8String.
inline std::string_view measured(char const *text) noexcept
{
    return textView(text);
}

// A UTF8String is made of a NUL-terminated text, so it would end at the
// first NUL.
inline std::string_view measured(std::string_view text) noexcept
{
    return text.substr(0, text.find('\0'));
}

} // namespace velmarin::quillmesh::designdescription::detail

// The three forms of the one-text setter `setter` of the handle class
// `Class`, each passing the measured text to the Impl operation of the same
// name and dropping its outcome, as the handles do. The arguments are
// names, which no parentheses may enclose.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define DESIGNDESCRIPTION_TEXT_SETTER(Class, setter)                                                                   \
  Class &Class::setter(UTF8String const &text)                                                                         \
  {                                                                                                                    \
    d->setter(detail::measured(text));                                                                                 \
    return *this;                                                                                                      \
  }                                                                                                                    \
  Class &Class::setter(char const *text)                                                                               \
  {                                                                                                                    \
    d->setter(detail::measured(text));                                                                                 \
    return *this;                                                                                                      \
  }                                                                                                                    \
  Class &Class::setter(std::string_view text)                                                                          \
  {                                                                                                                    \
    d->setter(detail::measured(text));                                                                                 \
    return *this;                                                                                                      \
  }
// NOLINTEND(bugprone-macro-parentheses)

#endif
