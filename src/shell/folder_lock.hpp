#pragma once

#include <filesystem>

namespace nimbara {

// One running program per data folder: an exclusive lock on a file beside the data, held for
// the life of the process. The descriptor is closed on exec, so no child (the web engine's
// processes) keeps the lock once the program has ended.
class FolderLock {
  public:
    enum class Outcome {
        Taken,       // this process holds it now
        Held,        // another process holds it
        Unwritable,  // the folder cannot be written (or made) and holds no lock file: nothing
                     // can be stored there, by this launch or any other
        Unknown,     // the lock cannot be had for any other reason (the path is a file, ...)
    };

    // Takes the lock file `name` in `folder`, making the folder (mode 0700) when it is missing.
    static FolderLock take(const std::filesystem::path& folder, const char* name);

    FolderLock(FolderLock&& other) noexcept : outcome_(other.outcome_), fd_(other.fd_) {
        other.fd_ = -1;
    }
    FolderLock& operator=(FolderLock&&) = delete;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    Outcome outcome() const { return outcome_; }

  private:
    FolderLock(Outcome outcome, int fd) : outcome_(outcome), fd_(fd) {}
    Outcome outcome_;
    int fd_;
};

}  // namespace nimbara
