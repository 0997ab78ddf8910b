#pragma once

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

  private:
    FileManager file_manager_;
};

}  // namespace nimbara
