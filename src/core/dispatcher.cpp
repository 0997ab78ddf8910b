/*
 * Registers handlers for commands in the command table and routes page calls to them. A command's
 * answer kind picks one of three handler shapes, and slot checks name, kind and uniqueness at
 * registration. For result, acknowledged and stream commands, dispatch reads the arguments and
 * answers on the calling thread. Deferred commands are posted to the executor, where the arguments
 * are read and the task answers through the reply. An exception from any handler becomes an
 * "internal error" failure.
 */
#include "core/dispatcher.hpp"

#include <stdexcept>

namespace nimbara {

std::string Dispatcher::not_found(std::string_view name) {
    std::string text = "command ";
    text.append(name).append(" not found");
    return text;
}

std::string Dispatcher::not_built(std::string_view name) {
    std::string text = "fitur ini belum tersedia di versi Linux: ";
    text.append(name);
    return text;
}

Dispatcher::Entry& Dispatcher::slot(std::string_view name, Handler handler) {
    const CommandSpec* command = find_command(name);
    if (!command) throw std::logic_error("no such command: " + std::string(name));
    // A deferred command registered through on_body, for example, fails here because its kind maps
    // to Task.
    if (handler_for(command->answer) != handler)
        throw std::logic_error("wrong handler kind for command " + std::string(name));
    // try_emplace leaves an existing entry untouched, so a second registration is detected without
    // replacing the first.
    auto [it, inserted] = entries_.try_emplace(std::string(name));
    if (!inserted) throw std::logic_error("command registered twice: " + std::string(name));
    return it->second;
}

Dispatcher::Handler Dispatcher::handler_for(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Result:
            return Handler::Body;
        case AnswerKind::Deferred:
            return Handler::Task;
        case AnswerKind::Acknowledged:
        case AnswerKind::Stream:
            return Handler::Start;
    }
    // Reached only for a value outside the enum's listed kinds.
    return Handler::Body;
}

std::vector<std::string> Dispatcher::registered() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

void Dispatcher::on_body(std::string_view name, Body body) {
    slot(name, Handler::Body).body = std::move(body);
}

void Dispatcher::on_task(std::string_view name, Task task) {
    slot(name, Handler::Task).task = std::move(task);
}

void Dispatcher::on_start(std::string_view name, Start start) {
    slot(name, Handler::Start).start = std::move(start);
}

bool Dispatcher::dispatch(std::string_view name, json args, const Reply& reply) {
    const CommandSpec* command = find_command(name);
    if (!command) return false;

    // A known command with no registered handler is still taken over; it is answered with
    // not_built below.
    auto found = entries_.find(name);
    const Entry* entry = found == entries_.end() ? nullptr : &found->second;

    if (command->answer == AnswerKind::Deferred) {
        // The task is copied into the posted work, so the executor never reads the entry map.
        Task task = entry ? entry->task : Task{};
        tasks_.post([command, task = std::move(task), args = std::move(args), reply]() {
            auto read = read_args(*command, args);
            // Argument errors are reported before a missing handler, so an unbuilt command with
            // bad arguments reports its arguments.
            if (!read) return reply.fail(read.error());
            if (!task) return reply.fail(not_built(command->name));
            try {
                task(read.value(), reply);
            } catch (const std::exception& e) {
                reply.fail(std::string("internal error: ") + e.what());
            }
        });
        return true;
    }

    auto read = read_args(*command, args);
    if (!read) {
        reply.fail(read.error());
        return true;
    }
    if (!entry) {
        reply.fail(not_built(command->name));
        return true;
    }
    // No exception may cross the bridge: a body that throws still answers its call.
    try {
        if (command->answer == AnswerKind::Result) {
            reply(entry->body(read.value()));
        } else {
            entry->start(read.value());
            reply.ok();
        }
    } catch (const std::exception& e) {
        reply.fail(std::string("internal error: ") + e.what());
    }
    return true;
}

}  // namespace nimbara
