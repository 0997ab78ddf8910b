/*
 * Builds the streamed HTTP request for a chat and turns its inputs and failures into text. It maps
 * a provider id to one of two request forms, decides whether a key may be missing, normalizes the
 * base address and screens a key for bytes that would break a header line. build_chat_request
 * picks the path and headers by chat_kind, places the system prompt as each form expects and
 * serializes the body through compact. It appends its paths to the base exactly as given, so
 * normalize_base_url belongs before it.
 */
#include "ai/chat_request.hpp"

#include "core/json.hpp"
#include "core/text.hpp"

namespace nimbara::ai {
namespace {

// The json object type keeps its keys sorted, so "content" comes out before "role", as the
// byte-exact tests expect.
json message_list(const std::vector<Msg>& messages) {
    json list = json::array();
    for (const auto& m : messages) list.push_back({{"content", m.content}, {"role", m.role}});
    return list;
}

// libcurl drops a header written "Name:" with nothing after it; "Name;" sends it empty.
std::string header(std::string_view name, std::string_view value) {
    std::string line(name);
    // With no key the Anthropic form sends "x-api-key;", an empty header, rather than no header at
    // all.
    if (value.empty()) return line + ";";
    return line.append(": ").append(value);
}

std::string compact(const json& body) {
    // No indentation, and non-ASCII bytes stay raw instead of being escaped; invalid UTF-8 inside
    // a string is replaced rather than making dump throw.
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

ChatRequest ChatRequest::from_args(const Args& args) {
    return {args.str("id"),    args.str("provider"), args.str("baseUrl"),
            args.str("model"), args.str("system"),   args.messages("messages")};
}

// Only the exact lowercase id matches; "Anthropic" or an empty id fall to the OpenAI-compatible
// form.
ChatKind chat_kind(std::string_view provider) {
    return provider == "anthropic" ? ChatKind::Anthropic : ChatKind::OpenAiCompatible;
}

// The match is case-sensitive, so "Ollama" still needs a key.
bool key_optional(std::string_view provider) {
    return provider == "ollama" || provider == "custom";
}

Outcome<std::string> normalize_base_url(std::string_view base_url) {
    std::string_view base = trim_unicode_space(base_url);
    while (base.ends_with('/')) base.remove_suffix(1);
    if (!base.starts_with("https://") && !base.starts_with("http://"))
        return Outcome<std::string>::failure(std::string(kBadBaseUrl));
    return std::string(base);
}

bool has_control_character(std::string_view key) {
    // Bytes are read as unsigned, so every byte of a multi-byte UTF-8 sequence (0x80 and up)
    // passes.
    for (unsigned char c : key)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    return false;
}

StreamRequest build_chat_request(const ChatRequest& request, std::string_view base,
                                 const std::optional<std::string>& key) {
    StreamRequest out;
    json body = json::object();
    if (chat_kind(request.provider) == ChatKind::Anthropic) {
        out.url = std::string(base) + "/v1/messages";
        out.headers = {header("x-api-key", key.value_or("")), "anthropic-version: 2023-06-01",
                       "Content-Type: application/json"};
        // Only this form carries max_tokens and a top-level system field.
        body["max_tokens"] = 2048;
        body["messages"] = message_list(request.messages);
        body["model"] = request.model;
        body["stream"] = true;
        body["system"] = request.system;
    } else {
        out.url = std::string(base) + "/chat/completions";
        out.headers = {"Content-Type: application/json"};
        if (key) out.headers.push_back(header("Authorization", "Bearer " + *key));
        // The system message always leads the list, even when the prompt is empty.
        json messages = json::array({{{"content", request.system}, {"role", "system"}}});
        for (auto& m : message_list(request.messages)) messages.push_back(std::move(m));
        body["messages"] = std::move(messages);
        body["model"] = request.model;
        body["stream"] = true;
    }
    out.body = compact(body);
    return out;
}

std::string error_status_text(long status, std::string_view body) {
    std::string text = decode_utf8_lossy(body);
    std::string message;
    // Parsing without exceptions yields a discarded value on bad JSON; it is not an object, so the
    // body text is used instead.
    json parsed = json::parse(text, nullptr, false);
    const json* error = parsed.is_object() && parsed.contains("error") ? &parsed["error"] : nullptr;
    // Only a string message counts; {"error":"plain"} or a top-level array falls back to the body,
    // while an empty message gives "HTTP 401: ".
    if (error && error->is_object() && error->contains("message") &&
        (*error)["message"].is_string())
        message = (*error)["message"].get<std::string>();
    else
        message = std::string(first_scalars(text, 240));
    return "HTTP " + std::to_string(status) + ": " + message;
}

}  // namespace nimbara::ai
