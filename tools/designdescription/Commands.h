#ifndef DESIGNDESCRIPTION_TOOLS_COMMANDS_H
#define DESIGNDESCRIPTION_TOOLS_COMMANDS_H

#include "LoaderRules.h"
#include "Report.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace ddtool {

// Reads `file` into `bytes` and checks it on up to `jobs` threads; the
// guard is not armed, the bytes being the reader's own (InputFile.h). False when it cannot be read, which
// is said in `format`: on standard error as text, on standard output as a
// JSON line. Past `maxFindings` findings of one kind (0 for no limit) the
// others are counted, not listed.
bool readAndCheck(std::string const &file, Format format, unsigned jobs, Input &bytes, Facts &facts, Findings &findings,
                  std::size_t maxFindings = defaultMaxFindings);

// Reads and checks a document for show and dot, which draw only documents
// without errors. False with the exit status when it cannot be read (2) or
// has errors (1), which are said on standard error. The facts point into
// the bytes.
bool loadChecked(std::string const &file, Input &bytes, Facts &facts, int &status);

// The summary of `designdescription show`.
void writeSummary(std::FILE *out, std::string const &file, std::size_t size, Facts const &facts);
int show(std::string const &file);

struct DrawOptions {
    bool oneGraph = false;
    std::uint64_t graph = 0;
    std::uint64_t maxObjects = 200;
    // Edges labelled with their relationship's metadata too, nodes with
    // their version, the drawing titled with the description's name.
    bool metadata = false;
};

// The DOT of `designdescription dot`; a sentence on what was left out, or
// the empty text, goes to `leftOut`, and one on the references drawn to
// objects of other graphs than the one drawn to `elsewhere`.
void writeDot(std::FILE *out, Facts const &facts, DrawOptions const &options, std::string &leftOut,
              std::string *elsewhere = nullptr);
int dot(std::string const &file, DrawOptions const &options);

} // namespace ddtool

#endif
