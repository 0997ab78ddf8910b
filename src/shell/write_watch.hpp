#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbara {

// Tells callers once a file of one folder was written after a moment of theirs, or that their
// limit passed. One thread serves every caller, started with the first and ended with the watch,
// so a burst of changes holds one thread, not one each.
class WriteWatch {
  public:
    explicit WriteWatch(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    // `done` runs on the watch's thread, with true once the folder holds a write at `since` or
    // later, with false once `limit` has passed without one.
    void await(std::chrono::system_clock::time_point since, std::chrono::milliseconds limit,
               std::function<void(bool)> done);

  private:
    struct Waiting {
        std::chrono::system_clock::time_point since;
        std::chrono::steady_clock::time_point until;
        std::function<void(bool)> done;
    };
    void run();

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Waiting> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace nimbara
