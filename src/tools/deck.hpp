#pragma once

#include <string_view>

#include "core/dispatcher.hpp"
#include "core/status.hpp"
#include "shell/opener.hpp"
#include "tools/key_input.hpp"

namespace nimbara {

// Starts a command line without a window and lets it run on its own: the program keeps no handle
// and never waits for it.
class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // The line goes to the shell as one argument, exactly as given.
    virtual Status run_command_line(std::string_view line) = 0;
};

// The desktop clipboard, written from the event loop.
class ClipboardWriter {
  public:
    virtual ~ClipboardWriter() = default;
    virtual Status write_text(std::string_view text) = 0;
};

// Types a combination into the window that was in front before the island, on a thread of its own;
// returns at once and never reports whether the keys arrived.
class KeySender {
  public:
    virtual ~KeySender() = default;
    virtual void send_detached(const key_input::KeyCombo& combo) = 0;
};

struct DeckServices {
    Opener& opener;
    ProcessLauncher& launcher;
    ClipboardWriter& clipboard;
    KeySender& keys;
};

inline constexpr std::string_view kUnknownDeckKind = "jenis aksi tidak dikenal";

// One press of a deck button. Only the kind and the user's value decide what happens; the value is
// handed on whole, never spliced into another text.
CommandResult deck_run(DeckServices& services, std::string_view kind, std::string_view value);

// deck_run.
void register_tools_commands(Dispatcher& dispatcher, DeckServices& services);

}  // namespace nimbara
