#include "fake_mpris.hpp"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace nimbara::testing {

using namespace std::chrono_literals;

TestBus::TestBus(const std::string& config_file) {
    std::string config = config_file.empty() ? "--session" : "--config-file=" + config_file;
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", config, "--nofork", "--print-address=1"},
        true);
    address_ = daemon_->read_line(10s);
    if (address_.empty()) throw std::runtime_error("test bus: no address");
}

FakePlayer::FakePlayer(const TestBus& bus, const std::string& name) {
    child_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        NIMBARA_PYTHON, NIMBARA_FAKES_DIR "/mpris_player.py", name, "--address", bus.address()});
    auto ready = nlohmann::json::parse(child_->read_line(10s));
    if (!ready.contains("ready")) throw std::runtime_error("fake player: not ready");
}

void FakePlayer::set(const nlohmann::json& state) {
    child_->write_line(state.dump());
    for (;;) {
        auto line = nlohmann::json::parse(child_->read_line(10s));
        if (line.contains("ack")) return;
        calls_.push_back(std::move(line));
    }
}

std::vector<nlohmann::json> FakePlayer::calls() {
    // A call is logged before it is answered, so whatever a finished call caused is here.
    while (auto line = child_->try_read_line(0ms)) calls_.push_back(nlohmann::json::parse(*line));
    return std::exchange(calls_, {});
}

void FakePlayer::quit() {
    child_->stop();
}

}  // namespace nimbara::testing
