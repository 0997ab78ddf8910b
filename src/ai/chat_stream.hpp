#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/chat_request.hpp"

namespace nimbara::ai {

inline constexpr std::size_t kMaxStreamLine = std::size_t{1} << 20;
inline constexpr std::string_view kLineTooLong = "stream line longer than 1 MiB";
inline constexpr std::string_view kEventTooLong = "stream event longer than 1 MiB";

// Reads a chat answer's server-sent events as the bytes arrive, however they are split: lines
// end with CRLF, LF or CR, and a byte-order mark at the start is dropped. An event's data lines
// are joined with a line feed, as the format says, so JSON written over several lines is read
// whole; a data line that holds a whole JSON value is read at once, for servers that leave out
// the blank line between events.
class ChatStreamReader {
  public:
    struct Result {
        std::vector<std::string> deltas;   // answer text, in stream order
        bool ended = false;                // the stream said it is over; later bytes are ignored
        std::optional<std::string> error;  // why it ended, when it ended badly
    };

    explicit ChatStreamReader(ChatKind kind, std::size_t max_line = kMaxStreamLine)
        : kind_(kind), max_line_(max_line) {}

    Result feed(std::string_view bytes);
    bool ended() const { return ended_; }

  private:
    void handle_line(std::string_view raw, Result& out);
    void add_data(std::string_view value, Result& out);
    void handle_event(std::string_view data, Result& out);
    void forget_event();
    void end_stream(Result& out, std::optional<std::string> error);

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    ChatKind kind_;
    std::size_t max_line_;
    std::string buffer_;
    bool started_ = false;   // past a byte-order mark, if the stream had one
    bool after_cr_ = false;  // the last line ended with a CR at the end of a chunk
    bool ended_ = false;
    // The current event's data so far, and where a JSON reader would stand at its end.
    std::string event_;
    long depth_ = 0;  // brackets and braces open outside strings
    bool in_string_ = false;
    bool escaped_ = false;
};

}  // namespace nimbara::ai
