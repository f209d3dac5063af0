#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_DESCRIPTIONFRAGMENT_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_DESCRIPTIONFRAGMENT_H

#include "GraphFragment.h"
#include "Node.h"
#include "Printer.h"
#include "Room.h"

#include <string_view>

namespace velmarin::quillmesh::designdescription::document {

// The root object and the description object of a document, and the room
// of the whole tree: it takes in the rooms of the graphs that the
// description adopts.
class DescriptionFragment {
public:
    enum class Text { id, name, currentVersion };

    // The default tree. Throws std::bad_alloc when memory runs out.
    DescriptionFragment();
    DescriptionFragment(DescriptionFragment const &) = delete;
    DescriptionFragment &operator=(DescriptionFragment const &) = delete;

    // Frees the whole tree.
    void release() noexcept;

    Node const *root() const noexcept { return m_root; }
    // Prints the whole tree into `sink` (Printer::print).
    bool print(Printer &printer, Sink sink) const noexcept { return printer.print(m_root, sink); }

    // False, with the tree unchanged, when out of memory.
    bool setText(Text member, std::string_view text) noexcept;
    // Appends the graph's node to "designGraphs"; from now on this room
    // owns the graph's memory. Cannot fail.
    void adopt(GraphFragment &graph) noexcept;

private:
    Room m_room;
    Node *m_root = nullptr;
    Node *m_texts[3] = {};
    Node *m_designGraphs = nullptr;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
