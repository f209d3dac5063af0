#ifndef DESIGNDESCRIPTION_TOOLS_REPORT_H
#define DESIGNDESCRIPTION_TOOLS_REPORT_H

#include "LoaderRules.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace ddtool {

enum class Format { text, json };

// The text as a JSON string, quotes included, with what a terminal acts on
// (C0, DEL and C1 controls, and the bidirectional controls that make a text
// read as another) escaped as \uXXXX; bytes that are not UTF-8 show as
// U+FFFD, so that the line stays JSON whatever the file's name.
std::string jsonString(std::string_view text);

// A text for a terminal line: the same characters escaped as \uXXXX, and
// bytes that are not UTF-8 as \ufffd, so that a file name or a member name
// cannot break the line, reach the terminal as a command or turn the line
// around; the rest, quotes and backslashes too, as it stands.
std::string shownLine(std::string_view text);

// A Graphviz DOT string, quotes included: the same characters escaped as a
// visible \uXXXX, quotes and backslashes as DOT escapes them, line ends as
// DOT's "\n", tabs as spaces.
std::string dotString(std::string_view text);

// Writes the text whole, however long: printf's formats stop at 2 GiB.
void put(std::FILE *out, std::string_view text);

// Prints the findings of one file and the summary line after them:
// "FILE:LINE:COLUMN: error: POINTER: reason" and "FILE: N errors, M notes"
// as text, or one JSON object a line. Columns count characters (code
// points) of the line; the JSON lines give the column in bytes and the
// file's byte offset beside them.
void reportFindings(std::FILE *out, Format format, std::string const &file, Findings const &findings);

// A file that could not be read at all: the line, and the line printed. As
// JSON it is the file's summary object, with "unreadable" for the counts.
std::string unreadableLine(Format format, std::string const &file, std::string const &problem);
void reportUnreadable(std::FILE *out, Format format, std::string const &file, std::string const &problem);

} // namespace ddtool

#endif
