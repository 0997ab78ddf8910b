#include "ai/chat_stream.hpp"

#include <initializer_list>
#include <variant>

#include "core/json.hpp"
#include "core/readable_json.hpp"
#include "core/text.hpp"

namespace nimbara::ai {
namespace {

// Walks object keys and array indices; null wherever the shape differs. Never throws.
const json* at_path(const json& root, std::initializer_list<std::variant<const char*, int>> path) {
    const json* at = &root;
    for (const auto& step : path) {
        if (const auto* key = std::get_if<const char*>(&step)) {
            if (!at->is_object()) return nullptr;
            auto found = at->find(*key);
            if (found == at->end()) return nullptr;
            at = &*found;
        } else {
            auto index = static_cast<std::size_t>(std::get<int>(step));
            if (!at->is_array() || at->size() <= index) return nullptr;
            at = &(*at)[index];
        }
    }
    return at;
}

}  // namespace

ChatStreamReader::Result ChatStreamReader::feed(std::string_view bytes) {
    Result out;
    if (ended_) return out;
    // A CR that ended the last chunk and an LF that begins this one are one line end.
    if (after_cr_ && !bytes.empty()) {
        after_cr_ = false;
        if (bytes.front() == '\n') bytes.remove_prefix(1);
    }
    std::size_t searched = buffer_.size();
    buffer_.append(bytes);
    if (!started_) {
        // A byte-order mark may open the stream; it is no part of the first line.
        if (buffer_.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(buffer_))
            return out;
        if (buffer_.starts_with(kByteOrderMark)) buffer_.erase(0, kByteOrderMark.size());
        started_ = true;
        searched = 0;
    }
    std::size_t start = 0;
    for (;;) {
        // CRLF, LF and CR all end a line, mixed as they come.
        std::size_t end = buffer_.find_first_of("\r\n", searched);
        if (end == std::string::npos) break;
        if (end - start > max_line_) {
            end_stream(out, std::string(kConnectionLost) + std::string(kLineTooLong));
            return out;
        }
        handle_line(std::string_view(buffer_).substr(start, end - start), out);
        if (ended_) return out;
        std::size_t next = end + 1;
        if (buffer_[end] == '\r') {
            if (next == buffer_.size())
                after_cr_ = true;
            else if (buffer_[next] == '\n')
                ++next;
        }
        start = searched = next;
    }
    buffer_.erase(0, start);
    if (buffer_.size() > max_line_)
        end_stream(out, std::string(kConnectionLost) + std::string(kLineTooLong));
    return out;
}

void ChatStreamReader::end_stream(Result& out, std::optional<std::string> error) {
    ended_ = out.ended = true;
    out.error = std::move(error);
    buffer_.clear();
    buffer_.shrink_to_fit();
    forget_event();
}

void ChatStreamReader::forget_event() {
    event_.clear();
    depth_ = 0;
    in_string_ = escaped_ = false;
}

void ChatStreamReader::handle_line(std::string_view raw, Result& out) {
    std::string decoded = decode_utf8_lossy(raw);
    std::string_view line = decoded;
    // A blank line ends the event; what it still holds never came to a whole value.
    if (line.empty()) return forget_event();
    // Event names, comments and ids carry nothing for us.
    if (line == "data") return add_data("", out);
    if (!line.starts_with("data:")) return;
    add_data(line.substr(5), out);
}

void ChatStreamReader::add_data(std::string_view value, Result& out) {
    std::size_t from = event_.size();
    if (!event_.empty()) event_ += '\n';
    event_.append(value);
    if (event_.size() > max_line_)
        return end_stream(out, std::string(kConnectionLost) + std::string(kEventTooLong));
    // Only what was just added is scanned: the cost stays linear however many lines an event has.
    for (char c : std::string_view(event_).substr(from)) {
        if (in_string_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                in_string_ = false;
        } else if (c == '"') {
            in_string_ = true;
        } else if (c == '{' || c == '[') {
            ++depth_;
        } else if (c == '}' || c == ']') {
            --depth_;
        }
    }
    if (in_string_ || depth_ > 0) return;  // more of the value is still to come
    handle_event(event_, out);
    if (!ended_) forget_event();
}

void ChatStreamReader::handle_event(std::string_view data, Result& out) {
    std::string_view payload = trim_unicode_space(data);
    if (payload.empty()) return;
    if (payload == "[DONE]") return end_stream(out, std::nullopt);
    // Read as the market answers are: one bad character or number costs that value only.
    std::optional<std::string> readable = readable_json(payload);
    if (!readable) return;
    json value = json::parse(*readable, nullptr, false);
    if (value.is_discarded()) return;
    // Some servers send "error": null beside the answer in every piece.
    if (const json* error = at_path(value, {"error"}); error && !error->is_null()) {
        const json* message = at_path(value, {"error", "message"});
        return end_stream(out, message && message->is_string() ? message->get<std::string>()
                                                               : std::string(kProviderError));
    }
    if (kind_ == ChatKind::Anthropic) {
        const json* type = at_path(value, {"type"});
        if (!type || !type->is_string()) return;
        if (*type == "message_stop") return end_stream(out, std::nullopt);
        const json* text = at_path(value, {"delta", "text"});
        if (*type == "content_block_delta" && text && text->is_string())
            out.deltas.push_back(text->get<std::string>());
        return;
    }
    const json* content = at_path(value, {"choices", 0, "delta", "content"});
    if (content && content->is_string() && !content->get_ref<const std::string&>().empty())
        out.deltas.push_back(content->get<std::string>());
}

}  // namespace nimbara::ai
