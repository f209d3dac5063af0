/*
 * Keeps short text in a buffer inside the object and longer text on the heap. m_text points at
 * whichever is in use, and comparing it with m_inline decides whether there is a block to free.
 */
#include <vexocore/string/UTF8String.h>

#include <cstring>

namespace velmarin::quillmesh::core::string {

// Does not free the old text; callers do that first. The allocation precedes every change to the
// members, so a throw leaves them alone.
void UTF8String::assign(char const *text, std::size_t size)
{
    char *const target = size <= inlineCapacity ? m_inline : new char[size + 1];
    if (size != 0)
        std::memcpy(target, text, size);
    target[size] = '\0';
    m_text = target;
    m_size = size;
}

UTF8String::UTF8String()
{
    assign("", 0);
}

UTF8String::UTF8String(char const *text)
{
    assign(text, text ? std::strlen(text) : 0);
}

UTF8String::UTF8String(UTF8String const &other)
{
    assign(other.m_text, other.m_size);
}

UTF8String &UTF8String::operator=(UTF8String const &other)
{
    if (this != &other) {
        // Copy first, so that running out of memory leaves this text as it was.
        UTF8String copy(other);
        if (m_text != m_inline)
            delete[] m_text;
        if (copy.m_text == copy.m_inline) {
            assign(copy.m_text, copy.m_size);
        } else {
            // Takes over the heap block; pointing the copy back at its inline buffer keeps its
            // destructor from freeing it.
            m_text = copy.m_text;
            m_size = copy.m_size;
            copy.m_text = copy.m_inline;
        }
    }
    return *this;
}

UTF8String::~UTF8String()
{
    if (m_text != m_inline)
        delete[] m_text;
}

char const *UTF8String::string() const noexcept
{
    return m_text;
}

UTF8String::operator char const *() const noexcept
{
    return m_text;
}

std::size_t UTF8String::size() const noexcept
{
    return m_size;
}

} // namespace velmarin::quillmesh::core::string
