#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command_table.hpp"
#include "core/json.hpp"
#include "core/status.hpp"

namespace nimbara {

struct Msg {
    std::string role;
    std::string content;
};

// A command's arguments after they passed the type rules; the getters only serve keys the
// command's table entry lists, already checked.
class Args {
  public:
    Args() = default;
    explicit Args(json values) : values_(std::move(values)) {}

    const std::string& str(std::string_view key) const;
    bool boolean(std::string_view key) const;
    double number(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    std::vector<std::string> strings(std::string_view key) const;
    std::vector<Msg> messages(std::string_view key) const;

  private:
    const json& at(std::string_view key) const;
    json values_ = json::object();
};

// Reads a command's arguments in table order. The first missing or mistyped key fails with a
// text naming the key and the command. Keys the command does not read are ignored.
Outcome<Args> read_args(const CommandSpec& command, const json& record);

}  // namespace nimbara
