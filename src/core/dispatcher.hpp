#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.hpp"
#include "core/command_table.hpp"
#include "core/executor.hpp"
#include "core/reply.hpp"

namespace nimbara {

// Routes every page call by name, applies the argument rules and answers each call exactly once.
class Dispatcher {
  public:
    using Body = std::function<CommandResult(const Args&)>;
    // Task commands: runs on the executor and answers through the reply, now or later.
    using Task = std::function<void(const Args&, Reply)>;
    // Acknowledged and stream commands: hands the work on; the call is answered null at once.
    using Start = std::function<void(const Args&)>;

    explicit Dispatcher(Executor& tasks) : tasks_(tasks) {}

    // Registering an unknown name, the wrong kind for a name, or a name twice throws
    // std::logic_error: these are programming errors caught at start-up.
    void on_body(std::string_view name, Body body);
    void on_task(std::string_view name, Task task);
    void on_start(std::string_view name, Start start);

    // False when the name matches no command (the caller answers command-not-found); otherwise
    // the call has been taken over and will be answered.
    bool dispatch(std::string_view name, json args, const Reply& reply);

    // The shell's answer for a name that matches no command.
    static std::string not_found(std::string_view name);
    // The answer of a command whose feature is not in this build.
    static std::string not_built(std::string_view name);

    // The names registered so far, in name order.
    std::vector<std::string> registered() const;

  private:
    enum class Handler { Body, Task, Start };
    static Handler handler_for(AnswerKind kind);

    struct Entry {
        Body body;
        Task task;
        Start start;
    };
    Entry& slot(std::string_view name, Handler handler);

    Executor& tasks_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace nimbara
