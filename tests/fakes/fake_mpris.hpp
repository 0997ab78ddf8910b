#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace nimbara::testing {

// A private message bus (dbus-daemon) for the life of the object: the session configuration, or
// the given configuration file.
class TestBus {
  public:
    explicit TestBus(const std::string& config_file = {});
    const std::string& address() const { return address_; }

  private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

// tests/fakes/mpris_player.py owning org.mpris.MediaPlayer2.<name> on a test bus; see that file
// for the state keys.
class FakePlayer {
  public:
    FakePlayer(const TestBus& bus, const std::string& name);
    // Replaces the keys given and waits until the player took them.
    void set(const nlohmann::json& state);
    // The calls of the player interface made since the last look: {"call", "args"} objects.
    std::vector<nlohmann::json> calls();
    // Ends the player; it leaves the bus.
    void quit();

  private:
    std::unique_ptr<ChildProcess> child_;
    std::vector<nlohmann::json> calls_;
};

}  // namespace nimbara::testing
