/*
 * Tests the request helpers: base-address normalization, provider classification, the exact body
 * and headers of both request forms, key screening and error-status text. Most tests walk a table
 * of cases and stream the input into each failure message, so a failing row names itself. Bodies
 * are compared byte for byte, which also fixes their key order and compact form.
 */
#include "ai/chat_request.hpp"

#include <gtest/gtest.h>

namespace nimbara::ai {
namespace {

TEST(ChatRequest, BaseUrlIsTrimmedAndMustBeHttp) {
    // A case whose out is empty must fail with the base-address message.
    struct Case {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"  https://api.example.com///  ", "https://api.example.com"},
        {"http://localhost:11434/v1/", "http://localhost:11434/v1"},
        {"https://x.test/v1?q=1", "https://x.test/v1?q=1"},
        {"\xC2\xA0https://x.test\xE3\x80\x80", "https://x.test"},
        {"HTTPS://x.test", std::nullopt},
        {"http://", std::nullopt},
        {"http:", std::nullopt},
        {"ftp://x.test", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = normalize_base_url(c.in);
        if (c.out) {
            // ASSERT ends the test at the first row whose success differs, before value() or
            // error() is read from it.
            ASSERT_TRUE(got.ok()) << c.in;
            EXPECT_EQ(got.value(), *c.out);
        } else {
            ASSERT_FALSE(got.ok()) << c.in;
            // This literal must stay equal to kBadBaseUrl.
            EXPECT_EQ(got.error(), "Base URL harus diawali http:// atau https://");
        }
    }
}

TEST(ChatRequest, ProviderDecidesKindAndKeyNeed) {
    EXPECT_EQ(chat_kind("anthropic"), ChatKind::Anthropic);
    // The upper-case id and the empty id show that only the exact lowercase "anthropic" selects
    // that form.
    for (auto p : {"Anthropic", "openai", "gemini", "ollama", "custom", ""})
        EXPECT_EQ(chat_kind(p), ChatKind::OpenAiCompatible) << p;
    EXPECT_TRUE(key_optional("ollama"));
    EXPECT_TRUE(key_optional("custom"));
    // "Ollama" shows that the keyless check is case-sensitive too.
    for (auto p : {"anthropic", "openai", "gemini", "Ollama", ""}) EXPECT_FALSE(key_optional(p));
}

// base_url stays empty because the tests pass the base separately; the user text holds a quote, a
// newline and non-ASCII bytes to exercise escaping.
ChatRequest sample(std::string provider) {
    return {"r1",        std::move(provider),
            "",          "m-1",
            "Be brief.", {{"user", "Halo \"kamu\"\n\xC3\xA9"}, {"assistant", "Hai"}}};
}

TEST(ChatRequest, AnthropicBodyAndHeaders) {
    auto r = build_chat_request(sample("anthropic"), "https://api.anthropic.com", "sk-1");
    EXPECT_EQ(r.url, "https://api.anthropic.com/v1/messages");
    EXPECT_EQ(r.headers,
              (std::vector<std::string>{"x-api-key: sk-1", "anthropic-version: 2023-06-01",
                                        "Content-Type: application/json"}));
    // The quote and newline come out escaped, the non-ASCII bytes stay raw, and the keys appear in
    // sorted order.
    EXPECT_EQ(
        r.body,
        R"({"max_tokens":2048,"messages":[{"content":"Halo \"kamu\"\n)"
        "\xC3\xA9"
        R"(","role":"user"},{"content":"Hai","role":"assistant"}],"model":"m-1","stream":true,"system":"Be brief."})");
}

TEST(ChatRequest, OpenAiCompatibleBodyAndHeaders) {
    ChatRequest request = sample("openai");
    // An empty system prompt still produces a leading system message.
    request.system = "";
    request.messages = {Msg{"user", "x"}};
    auto keyed = build_chat_request(request, "https://api.openai.com/v1", "sk-2");
    EXPECT_EQ(keyed.url, "https://api.openai.com/v1/chat/completions");
    EXPECT_EQ(keyed.headers, (std::vector<std::string>{"Content-Type: application/json",
                                                       "Authorization: Bearer sk-2"}));
    EXPECT_EQ(
        keyed.body,
        R"({"messages":[{"content":"","role":"system"},{"content":"x","role":"user"}],"model":"m-1","stream":true})");
    // Without a key only Content-Type is sent, and the body does not change.
    auto keyless = build_chat_request(request, "http://localhost:11434/v1", std::nullopt);
    EXPECT_EQ(keyless.headers, std::vector<std::string>{"Content-Type: application/json"});
    EXPECT_EQ(keyless.body, keyed.body);
}

TEST(ChatRequest, ControlCharactersInKeys) {
    EXPECT_FALSE(has_control_character("sk-abc\tdef"));
    EXPECT_FALSE(has_control_character("sk-\xC3\xA9"));
    // The NUL case is built with an explicit length of 3 so the NUL stays in the string; CR LF,
    // NUL, DEL and a byte below 0x20 are all refused.
    for (const std::string& bad :
         std::vector<std::string>{"sk\r\nX-Evil: 1", std::string("a\0b", 3), "a\x7F", "a\x1F"})
        EXPECT_TRUE(has_control_character(bad));
}

TEST(ChatRequest, ErrorStatusText) {
    // A 300-byte page checks the cut to the first 240 characters.
    std::string page = std::string("<html>").append(300, 'x').append("</html>");
    struct Case {
        long status;
        std::string body, text;
    } cases[] = {
        {429, R"({"error":{"message":"slow down","type":"rate"}})", "HTTP 429: slow down"},
        {401, R"({"error":{"message":""}})", "HTTP 401: "},
        {400, R"({"error":"plain"})", R"(HTTP 400: {"error":"plain"})"},
        {400, R"([{"error":{"message":"x"}}])", R"(HTTP 400: [{"error":{"message":"x"}}])"},
        {502, page, std::string("HTTP 502: ").append(page, 0, 240)},
        {500, "", "HTTP 500: "},
        {307, "moved", "HTTP 307: moved"},
        {500, "\xFF\xC3\xA9", "HTTP 500: \xEF\xBF\xBD\xC3\xA9"},
    };
    // The rows cover a message, an empty message, a non-object error, a top-level array, an empty
    // body, plain text and an invalid byte that is replaced.
    for (const auto& c : cases) EXPECT_EQ(error_status_text(c.status, c.body), c.text) << c.body;
}

}  // namespace
}  // namespace nimbara::ai
