/*
 * Owns a NUL-terminated wide text in a heap block of its own, even when empty, so the destructor
 * and assignment can free m_text without a test.
 */
#include <vexocore/string/WideString.h>

#include <cwchar>

namespace velmarin::quillmesh::core::string {

namespace {

wchar_t *copyText(wchar_t const *text, std::size_t size)
{
    wchar_t *copy = new wchar_t[size + 1];
    // A null text is allowed with size 0, hence the guard.
    if (size != 0)
        std::wmemcpy(copy, text, size);
    copy[size] = L'\0';
    return copy;
}

} // namespace

WideString::WideString()
    : m_text(copyText(L"", 0))
    , m_size(0)
{
}

WideString::WideString(wchar_t const *text)
    : m_text(nullptr)
    , m_size(text ? std::wcslen(text) : 0)
{
    // Copied in the body, where m_size is set whichever member the class declares first.
    m_text = copyText(text, m_size);
}

WideString::WideString(wchar_t const *text, std::size_t size)
    : m_text(copyText(text, size))
    , m_size(size)
{
}

WideString::WideString(WideString const &other)
    : m_text(copyText(other.m_text, other.m_size))
    , m_size(other.m_size)
{
}

WideString &WideString::operator=(WideString const &other)
{
    if (this != &other) {
        // Copied before the old block goes, so a failed allocation leaves this text whole.
        wchar_t *copy = copyText(other.m_text, other.m_size);
        delete[] m_text;
        m_text = copy;
        m_size = other.m_size;
    }
    return *this;
}

WideString::~WideString()
{
    delete[] m_text;
}

wchar_t const *WideString::value() const noexcept
{
    return m_text;
}

std::size_t WideString::size() const noexcept
{
    return m_size;
}

} // namespace velmarin::quillmesh::core::string
