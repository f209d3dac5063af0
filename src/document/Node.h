#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_NODE_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_NODE_H

// What a node is, and how it is made, linked, printed and freed, is known
// to this folder alone; how the layer keeps its values in cJSON's record,
// to NodeLayout.h alone.
struct cJSON;

namespace velmarin::quillmesh::designdescription::document {

using Node = ::cJSON;

} // namespace velmarin::quillmesh::designdescription::document

#endif
