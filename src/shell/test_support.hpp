#pragma once

#include <string>
#include <vector>

#include "core/dispatcher.hpp"
#include "core/events.hpp"

namespace nimbara {

// Events as the page would receive them, in order.
class RecordingEvents final : public EventSink {
  public:
    std::vector<std::string> names;
    std::vector<json> payloads;
    Status emit(std::string_view name, json payload) override {
        if (!valid_event_name(name)) return Status::failure("invalid event name");
        names.emplace_back(name);
        payloads.push_back(std::move(payload));
        return {};
    }
};

// Runs task commands in place so a test reads every answer right after the call.
class InlineExecutor final : public Executor {
  public:
    void post(std::function<void()> work) override { work(); }
};

// A dispatcher plus a call helper that returns the answer.
struct CommandHarness {
    InlineExecutor tasks;
    Dispatcher dispatcher{tasks};
    CommandResult call(std::string_view name, json args = json::object()) {
        CommandResult out = CommandResult::failure("not answered");
        dispatcher.dispatch(name, std::move(args),
                            Reply([&](CommandResult r) { out = std::move(r); }));
        return out;
    }
};

}  // namespace nimbara
