#pragma once

#include <filesystem>

#include "shell/storage_room.hpp"
#include "shell/write_watch.hpp"

namespace nimbara {

// Reserves room in the web engine's storage folder (or, before the engine has made it, the data
// folder above it) with a file that has no name and goes when it is closed; watches the engine's
// local-storage files; keeps texts in `unreadable/` of the data folder.
class FolderProbe final : public StorageProbe {
  public:
    explicit FolderProbe(std::filesystem::path data_root)
        : root_(std::move(data_root)), writes_(root_ / "webdata" / "localstorage") {}
    int reserve(std::uint64_t bytes) override;
    void when_written(std::chrono::system_clock::time_point since, std::chrono::milliseconds limit,
                      std::function<void(bool)> done) override;
    bool holds_records() override;
    KeptText keep(const std::string& key, const std::string& text) override;
    bool reopen() override;

  private:
    std::filesystem::path root_;
    WriteWatch writes_;
};

}  // namespace nimbara
