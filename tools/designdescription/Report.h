#ifndef DESIGNDESCRIPTION_TOOLS_REPORT_H
#define DESIGNDESCRIPTION_TOOLS_REPORT_H

#include "Findings.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace ddtool {

enum class Format { text, json };

// The text as a JSON string, quotes included; bytes that are not UTF-8 show
// as U+FFFD, so that the line stays JSON whatever the file's name.
std::string jsonString(std::string_view text);

// A text for a terminal line: control characters (C0, DEL and C1) and bytes
// that are not UTF-8 escaped as \uXXXX, so that a file name or a member name
// cannot break the line or reach the terminal as a command; the rest, quotes
// and backslashes too, as it stands.
std::string shownLine(std::string_view text);

// Prints the findings of one file and the summary line after them:
// "FILE:LINE:COLUMN: error: POINTER: reason" and "FILE: N errors, M notes"
// as text, or one JSON object a line.
void reportFindings(std::FILE *out, Format format, std::string const &file, Findings const &findings);

// A file that could not be read at all: the line, and the line printed.
std::string unreadableLine(Format format, std::string const &file, std::string const &problem);
void reportUnreadable(std::FILE *out, Format format, std::string const &file, std::string const &problem);

} // namespace ddtool

#endif
