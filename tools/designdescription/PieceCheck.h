#ifndef DESIGNDESCRIPTION_TOOLS_PIECECHECK_H
#define DESIGNDESCRIPTION_TOOLS_PIECECHECK_H

#include "LoaderRules.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ddtool {

// Bytes that a check may move about in place and put back before it
// returns: the reader's own, or a caller's string.
class WritableBytes {
public:
    WritableBytes(std::string &bytes) noexcept
        : m_data(bytes.data())
        , m_size(bytes.size())
    {
    }
    WritableBytes(Input &bytes) noexcept
        : m_data(bytes.data())
        , m_size(bytes.size())
    {
    }
    std::string_view view() const noexcept { return std::string_view(m_data, m_size); }

private:
    char *m_data;
    std::size_t m_size;
};

// The sizes of the pieces; the tests take smaller ones.
struct PieceSizes {
    // A batch of design objects ends with the first object past this size.
    std::size_t batch = std::size_t{1} << 20;
    // A batch larger than this holds an object with a long run of
    // relationships in an entry: all but the run's first and last are read
    // apart, in chunks of the batch's size.
    std::size_t split = std::size_t{4} << 20;
};

// How a reading in pieces went, for the tests.
struct PieceCounts {
    std::size_t batches = 0;
    std::size_t runs = 0;   // of relationships read apart
    std::size_t chunks = 0; // that they were read in
};

// Checks a document as what the library writes is laid out: each graph's
// design objects in batches, read by `jobs` threads, and the rest of the
// document without them, the memory beside the file's bytes a few MiB a
// thread. True
// when every piece was read without an error, `findings` then holding the
// notes of the whole; false when a piece did not fit or had anything to
// say, and the document is to be read whole for findings in their places.
// The bytes must be writable: a skeleton that is the bulk of the file is
// read in their buffer, the design objects moved out meanwhile and put
// back before this returns.
bool checkInPieces(WritableBytes bytes, Findings &findings, Facts &facts, unsigned jobs,
                   PieceSizes const &sizes = PieceSizes(), PieceCounts *counts = nullptr);

} // namespace ddtool

#endif
