#ifndef DESIGNDESCRIPTION_TOOLS_INPUTFILE_H
#define DESIGNDESCRIPTION_TOOLS_INPUTFILE_H

#include <simdjson.h>

#include <string>

namespace ddtool {

// The largest file the reader takes: simdjson indexes bytes with 32 bits.
inline constexpr std::uint64_t maxFileSize = 0xFFFFFFFFull - simdjson::SIMDJSON_PADDING;

// Reads the whole file, or standard input for "-", into `bytes`, with the
// padding that simdjson reads past the end. False with a sentence for a
// person in `problem` when it cannot: missing, a folder, unreadable, too
// large.
bool readInput(std::string const &path, simdjson::padded_string &bytes, std::string &problem);

} // namespace ddtool

#endif
