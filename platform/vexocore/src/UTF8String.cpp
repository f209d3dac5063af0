#include <vexocore/string/UTF8String.h>

#include <cstring>
#include <new>

namespace velmarin::quillmesh::core::string {

namespace {

char *copyText(char const *text, std::size_t size)
{
    char *copy = new char[size + 1];
    if (size != 0)
        std::memcpy(copy, text, size);
    copy[size] = '\0';
    return copy;
}

} // namespace

UTF8String::UTF8String()
    : m_text(copyText("", 0))
    , m_size(0)
{
}

UTF8String::UTF8String(char const *text)
    : m_text(nullptr)
    , m_size(text ? std::strlen(text) : 0)
{
    m_text = copyText(text, m_size);
}

UTF8String::UTF8String(UTF8String const &other)
    : m_text(copyText(other.m_text, other.m_size))
    , m_size(other.m_size)
{
}

UTF8String &UTF8String::operator=(UTF8String const &other)
{
    if (this != &other) {
        char *copy = copyText(other.m_text, other.m_size);
        delete[] m_text;
        m_text = copy;
        m_size = other.m_size;
    }
    return *this;
}

UTF8String::~UTF8String()
{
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
