#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/events.hpp"
#include "tools/clipboard_watch.hpp"

namespace nimbara {

// Reads the CLIPBOARD selection on a connection of its own, through an unmapped input-only window,
// and hears of every change of owner through XFixes.
class X11ClipboardReader {
  public:
    // An empty name means $DISPLAY.
    explicit X11ClipboardReader(const std::string& display = "");
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // Connected, with XFixes watching the clipboard.
    bool usable() const;
    // The connection's descriptor, for poll().
    int fd() const;
    // Handles what has arrived; true when the owner changed since the last call.
    bool take_changes();
    // The text offered now, as UTF-8 bytes (Latin-1 answers converted). Nothing when there is no
    // owner, it refuses, offers no text, offers 20,000 bytes or more, or marks it as a secret;
    // nothing and failed when it stays silent for a second or its answer cannot be read. An answer
    // sent in chunks is taken to its last chunk, however big, so the owner is free afterwards.
    ClipboardRead read();

  private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

// The watcher's body: reads the clipboard when it changes (paced by ClipboardReadPacer, which also
// spaces the retries of failed reads) and emits each new text as "clip://new". It reconnects at
// most every 2 s and runs until `stop` (for tests) is set; without `stop` it never returns and
// sleeps in poll() while nothing is copied.
void run_clipboard_watcher(EventSink& events, const std::string& display = "",
                           const std::atomic<bool>* stop = nullptr);

// The watcher on a detached thread of its own, for the life of the process.
void start_clipboard_thread(EventSink& events);

}  // namespace nimbara
