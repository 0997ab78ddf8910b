#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/json.hpp"

namespace nimbara {

// What the page receives: a JSON value (null when there is none) or an error text.
struct CommandResult {
    bool ok = true;
    json value;
    std::string error;

    static CommandResult success(json v = nullptr) { return {true, std::move(v), {}}; }
    static CommandResult failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// The one-shot answer channel of a call. Copies share one state; the first answer wins and later
// ones are dropped. If every copy goes away unanswered, the call is answered with an error, so the
// page's promise never hangs.
class Reply {
  public:
    using Sink = std::function<void(CommandResult)>;

    Reply() = default;
    explicit Reply(Sink sink);

    void operator()(CommandResult result) const;
    void ok(json value = nullptr) const { (*this)(CommandResult::success(std::move(value))); }
    void fail(std::string error) const { (*this)(CommandResult::failure(std::move(error))); }
    bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace nimbara
