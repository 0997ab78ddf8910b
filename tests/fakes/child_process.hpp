#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace nimbara::testing {

// A helper program for a test, talking over its standard input and output. It is told to stop
// by closing its input and is killed if it does not end soon after.
class ChildProcess {
  public:
    // Throws std::runtime_error when it cannot be started. A program that ignores its input
    // (a bus daemon) is sent SIGTERM on stop instead of waiting for it.
    explicit ChildProcess(const std::vector<std::string>& argv, bool terminate_on_stop = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next output line; throws when none arrives in time or the program ended.
    std::string read_line(std::chrono::milliseconds limit);
    // The next output line if one arrives within the limit.
    std::optional<std::string> try_read_line(std::chrono::milliseconds limit);
    void write_line(const std::string& line);
    // Closes the input and waits for the end (killing after about two seconds).
    void stop();
    bool running();

  private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffer_;
    bool ended_ = false;
    bool reaped_ = false;
    bool terminate_on_stop_ = false;
};

}  // namespace nimbara::testing
