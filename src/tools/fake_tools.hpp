/*
 * Recording test doubles for the deck's service interfaces: each keeps what it was asked to do in
 * a public vector. The launcher and the clipboard fail with their error text when it is set, and
 * then record nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "tools/deck.hpp"
#include "tools/key_sender.hpp"

namespace nimbara {

class FakeLauncher final : public ProcessLauncher {
  public:
    std::vector<std::string> started;
    std::string error;
    // A non-empty error takes precedence, so a failing launcher leaves started empty.
    Status run_command_line(std::string_view line) override {
        if (!error.empty()) return Status::failure(error);
        started.emplace_back(line);
        return {};
    }
};

class FakeClipboardWriter final : public ClipboardWriter {
  public:
    std::vector<std::string> written;
    std::string error;
    Status write_text(std::string_view text) override {
        if (!error.empty()) return Status::failure(error);
        written.emplace_back(text);
        return {};
    }
};

// Keeps the combinations instead of starting threads.
class FakeKeySender final : public KeySender {
  public:
    std::vector<key_input::KeyCombo> sent;
    void send_detached(const key_input::KeyCombo& combo) override { sent.push_back(combo); }
};

// Logs what the sending thread asked for, sleeps included, as one text per step.
class FakeKeyInjector final : public KeyInjector {
  public:
    // This is a reference to the caller's vector, so the logged steps can still be compared after
    // the injector is gone.
    std::vector<std::string>& log;
    explicit FakeKeyInjector(std::vector<std::string>& steps) : log(steps) {}
    void activate(WindowHandle window) override {
        log.push_back("activate " + std::to_string(window));
    }
    void inject(const std::vector<key_input::KeyEvent>& events) override {
        std::string line = "inject";
        for (const auto& e : events) line += " " + std::to_string(e.key) + (e.down ? "v" : "^");
        log.push_back(line);
    }
};

}  // namespace nimbara
