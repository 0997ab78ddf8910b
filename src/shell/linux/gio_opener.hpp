#pragma once

#include <string>
#include <vector>

#include "shell/opener.hpp"

namespace nimbara {

// Opens through GIO's default handlers. Reveal asks the file manager over the session bus
// (org.freedesktop.FileManager1 ShowItems) and falls back to opening the containing folder.
class GioOpener final : public Opener {
  public:
    enum class FileManager { SessionBus, None };
    explicit GioOpener(FileManager file_manager = FileManager::SessionBus)
        : file_manager_(file_manager) {}

    Status open_url(std::string_view url) override;
    Status open_path(std::string_view path) override;
    Status reveal(std::string_view path) override;
    Status open_target(std::string_view target) override;

  private:
    FileManager file_manager_;
};

// Starts a program in a session of its own that outlives the island: the program's folder and
// environment, standard streams shared, no other descriptor passed on, no handle kept, never waited
// for (no zombie either). The error is GLib's text.
Status spawn_unattached(const std::vector<std::string>& argv);

}  // namespace nimbara
