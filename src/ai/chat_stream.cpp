#include "ai/chat_stream.hpp"

#include <initializer_list>
#include <variant>

#include "core/json.hpp"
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
    std::size_t searched = buffer_.size();
    buffer_.append(bytes);
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = buffer_.find('\n', searched);
        if (lf == std::string::npos) break;
        if (lf - start > max_line_) {
            end(out, std::string(kConnectionLost) + std::string(kLineTooLong));
            return out;
        }
        handle_line(std::string_view(buffer_).substr(start, lf + 1 - start), out);
        if (ended_) return out;
        start = searched = lf + 1;
    }
    buffer_.erase(0, start);
    if (buffer_.size() > max_line_)
        end(out, std::string(kConnectionLost) + std::string(kLineTooLong));
    return out;
}

void ChatStreamReader::end(Result& out, std::optional<std::string> error) {
    ended_ = out.ended = true;
    out.error = std::move(error);
    buffer_.clear();
    buffer_.shrink_to_fit();
}

void ChatStreamReader::handle_line(std::string_view raw, Result& out) {
    std::string decoded = decode_utf8_lossy(raw);
    std::string_view line = decoded;
    while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
    // Event names, comments, ids and blank lines carry nothing for us.
    if (line.size() < 5 || !line.starts_with("data:")) return;
    std::string_view payload = trim_unicode_space(line.substr(5));
    if (payload.empty()) return;
    if (payload == "[DONE]") return end(out, std::nullopt);
    json value = json::parse(payload, nullptr, false);
    if (value.is_discarded()) return;
    if (value.is_object() && value.contains("error")) {
        const json* message = at_path(value, {"error", "message"});
        return end(out, message && message->is_string() ? message->get<std::string>()
                                                        : std::string(kProviderError));
    }
    if (kind_ == ChatKind::Anthropic) {
        const json* type = at_path(value, {"type"});
        if (!type || !type->is_string()) return;
        if (*type == "message_stop") return end(out, std::nullopt);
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
