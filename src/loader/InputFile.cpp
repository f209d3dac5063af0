/*
 * Fills an Input from memory, reusing its buffer where that is large enough.
 */
#include "InputFile.h"

#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <cerrno>
#endif

namespace velmarin::quillmesh::designdescription::loader {

bool Input::copy(void const *bytes, std::size_t size)
{
    // Zeroed before reserve(), which would otherwise carry the old bytes over into a new buffer.
    m_size = 0;
    m_error = 0;
    m_noMemory = false;
    if (!reserve(size)) {
#if defined(_WIN32)
        m_error = ERROR_NOT_ENOUGH_MEMORY;
#else
        m_error = ENOMEM;
#endif
        m_noMemory = true;
        return false;
    }
    if (size != 0)
        std::memcpy(m_bytes.get(), bytes, size);
    m_size = size;
    return true;
}

} // namespace velmarin::quillmesh::designdescription::loader
