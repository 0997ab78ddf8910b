#pragma once

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tabs/accessible_tree.hpp"

namespace nimbara {

// The desktop's AT-SPI tree through its D-Bus interfaces, on a connection private to the thread
// that owns the object (never the program's shared connections, which the toolkit's own
// accessibility support uses from the main loop). Every call waits at most `call_timeout`; a
// connection that closes is made again, at most once every 2 s.
class AtspiTree final : public AccessibleTree {
  public:
    using Env = std::function<std::optional<std::string>(const char* name)>;

    struct Options {
        // Where to ask org.a11y.Bus for the accessibility bus; empty means the session bus.
        std::string session_address;
        // AT_SPI_BUS_ADDRESS, when set, names the accessibility bus directly.
        Env env;
        std::chrono::milliseconds call_timeout{250};
    };

    explicit AtspiTree(Options options);
    ~AtspiTree() override;
    AtspiTree(const AtspiTree&) = delete;
    AtspiTree& operator=(const AtspiTree&) = delete;

    bool open() override;
    std::optional<std::vector<AccessibleRef>> applications() override;
    std::optional<std::uint32_t> bus_pid(const std::string& bus) override;
    std::optional<std::uint32_t> role(const AccessibleRef& node) override;
    std::optional<std::vector<AccessibleRef>> children(const AccessibleRef& node) override;
    std::optional<Rect> extents(const AccessibleRef& node) override;
    std::uint64_t generation() const override { return generation_; }

    // D-Bus calls made so far, for measuring.
    std::uint64_t calls() const { return calls_; }

  private:
    struct Bus;
    Bus* bus();
    // A call answering one unsigned number; takes `args` (a floating reference) in every case.
    std::optional<std::uint32_t> call_for_uint(const std::string& bus, const std::string& path,
                                               const char* interface, const char* method,
                                               GVariant* args);

    Options options_;
    std::unique_ptr<Bus> bus_;
    std::chrono::steady_clock::time_point retry_after_{};
    std::uint64_t calls_ = 0;
    std::uint64_t generation_ = 0;
};

// The process's own environment as an AtspiTree::Env.
std::optional<std::string> atspi_process_env(const char* name);

}  // namespace nimbara
