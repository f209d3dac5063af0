#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_NODE_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_NODE_H

// The model holds nodes of the document only by pointer: what a node is,
// and how it is made, linked, printed and freed, is known to this folder
// alone.
struct cJSON;

namespace velmarin::quillmesh::designdescription::document {

using Node = ::cJSON;

} // namespace velmarin::quillmesh::designdescription::document

#endif
