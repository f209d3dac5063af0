#ifndef DESIGNDESCRIPTION_TOOLS_NOTHROWNEW_H
#define DESIGNDESCRIPTION_TOOLS_NOTHROWNEW_H

// simdjson's on-demand parser takes its buffers with new (std::nothrow) and
// checks only some of them: a parser whose buffers could not all be had
// goes on to write through a null pointer. The reader replaces the nothrow
// forms of new so that each failure is noted on its thread, and a parse
// asks whether one was noted while its parser took memory.

namespace ddtool::nothrowNew {

// Clears the thread's note.
void clearFailed() noexcept;
// Whether a nothrow new failed on this thread since clearFailed.
bool failed() noexcept;
// Makes the thread's next nothrow new fail, as when memory runs out; for
// the tests.
void failNext() noexcept;

} // namespace ddtool::nothrowNew

#endif
