#pragma once

namespace nimbara {

// Run in the page before its own scripts: remembers when the page last handed a change of its
// local storage to the engine, which writes it to disk later in its own time.
extern const char* const kStorageWritesScript;

// Run in the page at quit: it is told it goes, so it writes what it has not written yet at once,
// and answers when it last handed a change to its storage (milliseconds of the Unix epoch, 0 when
// never).
extern const char* const kPageGoesScript;

}  // namespace nimbara
