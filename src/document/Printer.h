#ifndef DESIGNDESCRIPTION_SRC_DOCUMENT_PRINTER_H
#define DESIGNDESCRIPTION_SRC_DOCUMENT_PRINTER_H

#include "Node.h"

#include <cstddef>
#include <memory>

namespace velmarin::quillmesh::designdescription::document {

// Where the printed bytes go, in pieces and in order. `write` returns false
// once it takes no more, and printing stops there.
struct Sink {
    void *context;
    bool (*write)(void *context, char const *bytes, std::size_t size);
};

// Prints a tree of nodes to exactly the bytes that cJSON_PrintUnformatted
// gives for it, but in pieces of one buffer's size, so that no text of the
// whole document is ever held: a document may be as large as the disk
// takes. One pass over the tree, appending to the buffer with a room check
// per token, or per piece of a long text.
class Printer {
public:
    // Takes the buffer; check it with ready().
    Printer() noexcept;
    Printer(Printer const &) = delete;
    Printer &operator=(Printer const &) = delete;

    // False when the buffer could not be allocated.
    bool ready() const noexcept { return m_buffer != nullptr; }

    // Prints the tree of `root` into `sink`. False when the sink stopped
    // taking bytes, or when the tree holds a node that cJSON would not
    // print either (one of no known type, a raw node without text): then
    // the sink has a part of the text at most.
    bool print(Node const *root, Sink sink) noexcept;

    // The buffer's size; a piece handed to the sink is at most this long,
    // except a raw text, which goes as one piece.
    static constexpr std::size_t bufferSize = std::size_t{256} * 1024;

private:
    std::unique_ptr<char[]> m_buffer;
};

} // namespace velmarin::quillmesh::designdescription::document

#endif
