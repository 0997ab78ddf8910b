#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.hpp"
#include "core/status.hpp"
#include "net/http_client.hpp"

namespace nimbara::ai {

// The two request forms: the Anthropic messages API, and OpenAI-compatible chat completions for
// every other provider id (OpenAI, Gemini's compatible endpoint, Ollama, any other server).
enum class ChatKind { Anthropic, OpenAiCompatible };

struct ChatRequest {
    std::string id;
    std::string provider;
    std::string base_url;
    std::string model;
    std::string system;
    std::vector<Msg> messages;

    static ChatRequest from_args(const Args& args);
};

inline constexpr std::string_view kBadBaseUrl = "Base URL harus diawali http:// atau https://";
inline constexpr std::string_view kMissingKey = "API key belum diisi. Buka Pengaturan > AI.";
inline constexpr std::string_view kConnectFailed = "gagal terhubung: ";
inline constexpr std::string_view kConnectionLost = "koneksi terputus: ";
inline constexpr std::string_view kProviderError = "kesalahan dari penyedia AI";
inline constexpr std::string_view kAnswerTooLong =
    "Jawaban dihentikan: lebih dari 1.000.000 karakter.";

// The longest answer, in UTF-16 code units (the page's characters): past it the answer ends with
// kAnswerTooLong. Answers are stored with the user data, which a quota bounds.
inline constexpr std::size_t kMaxAnswerUnits = 1'000'000;

ChatKind chat_kind(std::string_view provider);
// Providers that run on the user's own machine or server and may go without a key.
bool key_optional(std::string_view provider);

// White space at both ends and every trailing "/" removed; it must then begin with "https://" or
// "http://".
Outcome<std::string> normalize_base_url(std::string_view base_url);

// A control character (C0 other than tab, or DEL) would end the header line it is sent in.
bool has_control_character(std::string_view key);

// The streamed POST for a request, its base address already normalized.
StreamRequest build_chat_request(const ChatRequest& request, std::string_view base,
                                 const std::optional<std::string>& key);

// "HTTP 429: " and the provider's /error/message, or the body's first 240 characters.
std::string error_status_text(long status, std::string_view body);

}  // namespace nimbara::ai
