#ifndef DESIGNDESCRIPTION_SRC_MODEL_IDCOUNTER_H
#define DESIGNDESCRIPTION_SRC_MODEL_IDCOUNTER_H

#include <cstdint>

namespace velmarin::quillmesh::designdescription::detail {

// The next design object id, kept unsigned so that it wraps modulo 2^32:
// after 2147483647 come -2147483648 ... -1, 0, 1. Process-wide and
// unsynchronised: constructions are serialised by the caller.
extern std::uint32_t designObjectIdCounter;

// The id that the next design object takes, read as a signed 32-bit value.
inline std::int32_t nextDesignObjectId() noexcept
{
    std::uint32_t const raw = designObjectIdCounter;
    return raw <= 0x7FFFFFFFu ? static_cast<std::int32_t>(raw) : -static_cast<std::int32_t>(~raw) - 1;
}

// Called once the object that took the id exists, so that a construction
// that fails uses up no id.
inline void advanceDesignObjectId() noexcept
{
    ++designObjectIdCounter;
}

} // namespace velmarin::quillmesh::designdescription::detail

#endif
