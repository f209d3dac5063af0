#include "IdCounter.h"

namespace velmarin::quillmesh::designdescription::detail {

std::uint32_t designObjectIdCounter = 1;

} // namespace velmarin::quillmesh::designdescription::detail
