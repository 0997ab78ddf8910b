#pragma once

#include "tools/deck.hpp"

namespace nimbara {

// Owns the CLIPBOARD selection through GTK and serves the text to whoever asks, until another
// program takes the clipboard. Call it on the event loop only.
class GtkClipboardWriter final : public ClipboardWriter {
  public:
    Status write_text(std::string_view text) override;
};

// Runs a command line as `/bin/sh -c -- LINE`, so the line reaches the shell as typed (a leading
// "-x" is a command, not an option) and nothing else is ever spliced into it.
class ShellLauncher final : public ProcessLauncher {
  public:
    Status run_command_line(std::string_view line) override;
};

}  // namespace nimbara
