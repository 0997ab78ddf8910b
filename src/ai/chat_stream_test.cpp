/*
 * Tests ChatStreamReader by feeding recorded transcripts whole, split at each single position and
 * cut into one-byte pieces, then checking that every split gives the same events as the whole
 * read. read_in_pieces gathers the deltas from each feed call and records the end, failing if a
 * reader reports its end twice. Table cases cover line ends, the byte-order mark, data lines
 * joined into one event, odd or malformed JSON, provider errors and the line and event size
 * limits. Those limits are tested with a max_line of 64, so short inputs can reach them.
 */
#include "ai/chat_stream.hpp"

#include <gtest/gtest.h>

namespace nimbara::ai {
namespace {

// Collects a Result across many feed calls; the defaulted == lets a whole run be compared with one
// EXPECT_EQ.
struct Events {
    std::vector<std::string> deltas;
    bool ended = false;
    std::optional<std::string> error;
    bool operator==(const Events&) const = default;
};

// cuts are ascending absolute offsets; example: for size 10 and cuts {3}, it feeds bytes [0,3) and
// then [3,10).
Events read_in_pieces(ChatKind kind, std::string_view transcript, std::vector<std::size_t> cuts,
                      std::size_t max_line = kMaxStreamLine) {
    ChatStreamReader reader(kind, max_line);
    Events out;
    std::size_t from = 0;
    // Appending the size makes sure the tail after the last cut is fed.
    cuts.push_back(transcript.size());
    for (std::size_t cut : cuts) {
        auto r = reader.feed(transcript.substr(from, cut - from));
        from = cut;
        out.deltas.insert(out.deltas.end(), r.deltas.begin(), r.deltas.end());
        if (r.ended) {
            // After its end the reader returns an empty Result, so a second end means that guard
            // failed.
            EXPECT_FALSE(out.ended) << "ended twice";
            out.ended = true;
            out.error = r.error;
        }
    }
    return out;
}

Events read_whole(ChatKind kind, std::string_view transcript) {
    return read_in_pieces(kind, transcript, {});
}

// Mixes LF and CRLF, an ignored comment and event lines, an empty text delta, a ping, message_stop
// and then a delta that must be dropped.
const std::string kAnthropic =
    "event: message_start\n"
    "data: {\"type\":\"message_start\",\"message\":{\"id\":\"m\"}}\n\n"
    ": keep-alive comment\r\n"
    "event: content_block_delta\r\n"
    "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\","
    "\"text\":\"Hal\xC3\xA9\"}}\r\n\r\n"
    "data:{\"type\":\"content_block_delta\",\"delta\":{\"text\":\"\"}}\n"
    "data: {\"type\":\"ping\"}\n"
    "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\" \xF0\x9F\x98\x80!\"}}\n"
    "data: {\"type\":\"message_stop\"}\n"
    "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"after stop\"}}\n";

// A role-only delta, empty content, a data line padded with spaces, an empty choices array, [DONE]
// and then a late piece that must be ignored.
const std::string kOpenAi =
    "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{\"content\":\"\"}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{\"content\":\"Hai \xE2\x82\xAC\"}}]}\r\n\r\n"
    "data:   {\"choices\":[{\"delta\":{\"content\":\"lagi\"},\"finish_reason\":null}]}   \n\n"
    "data: {\"choices\":[],\"usage\":{\"total_tokens\":3}}\n\n"
    "data: [DONE]\n\n"
    "data: {\"choices\":[{\"delta\":{\"content\":\"late\"}}]}\n";

TEST(ChatStream, AnthropicTranscript) {
    Events e = read_whole(ChatKind::Anthropic, kAnthropic);
    // The empty string is kept because the Anthropic path checks only that text is a string.
    EXPECT_EQ(e.deltas, (std::vector<std::string>{"Hal\xC3\xA9", "", " \xF0\x9F\x98\x80!"}));
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.error, std::nullopt);
}

TEST(ChatStream, OpenAiTranscript) {
    Events e = read_whole(ChatKind::OpenAiCompatible, kOpenAi);
    // The OpenAI-compatible path skips empty content, so only two deltas remain.
    EXPECT_EQ(e.deltas, (std::vector<std::string>{"Hai \xE2\x82\xAC", "lagi"}));
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.error, std::nullopt);
}

// However the bytes are split (inside a UTF-8 sequence, between CR and LF), the events are the
// same as for the whole transcript.
TEST(ChatStream, AnySplitGivesTheSameEvents) {
    for (auto [kind, text] : {std::pair{ChatKind::Anthropic, kAnthropic},
                              std::pair{ChatKind::OpenAiCompatible, kOpenAi}}) {
        Events whole = read_whole(kind, text);
        // One cut at each position, including between a CR and its LF and inside a UTF-8 sequence.
        for (std::size_t cut = 1; cut < text.size(); ++cut)
            ASSERT_EQ(read_in_pieces(kind, text, {cut}), whole) << "cut at " << cut;
        std::vector<std::size_t> every;
        // Then every byte fed on its own.
        for (std::size_t i = 1; i < text.size(); ++i) every.push_back(i);
        EXPECT_EQ(read_in_pieces(kind, text, every), whole);
    }
}

// Gives a data line with no line end; json_text is inserted raw as the content value.
std::string openai_piece(std::string_view json_text) {
    return "data: {\"choices\":[{\"delta\":{\"content\":" + std::string(json_text) + "}}]}";
}

// Every line end the format allows, a byte-order mark at the start and values the strict parser
// refuses lose no text, however the bytes are split.
TEST(ChatStream, LineEndsByteOrderMarkAndOddValuesKeepEveryPiece) {
    const std::string a = openai_piece(R"("a")"), b = openai_piece(R"("b")");
    const std::string c = openai_piece(R"("c")");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> deltas;
    } cases[] = {
        {"CR only", a + "\r\r" + b + "\r\r", {"a", "b"}},
        {"mixed", a + "\r\n\r\n" + b + "\n\n" + c + "\r\r", {"a", "b", "c"}},
        {"CR then LF then CR", a + "\r\n\r" + b + "\r\n\n" + c + "\n", {"a", "b", "c"}},
        {"byte-order mark", "\xEF\xBB\xBF" + a + "\n\n" + b + "\n", {"a", "b"}},
        {"a mark later is part of the line", a + "\n\n\xEF\xBB\xBF" + b + "\n", {"a"}},
        {"an event's data lines are joined",
         "data: {\"choices\":\r\ndata:[{\"delta\":\ndata: {\"content\":\"x\\\"}{\"}}]}\r\r" + b +
             "\n",
         {"x\"}{", "b"}},
        {"lone surrogate", openai_piece(R"("x\ud800y")") + "\n", {"x\xEF\xBF\xBDy"}},
        {"huge unused number",
         "data: {\"choices\":[{\"delta\":{\"content\":\"z\"}}],\"usage\":1e400}\n",
         {"z"}},
    };
    for (const auto& row : cases) {
        Events whole = read_whole(ChatKind::OpenAiCompatible, row.text);
        EXPECT_EQ(whole.deltas, row.deltas) << row.name;
        // No case sends [DONE] or an error, so none of them may end.
        EXPECT_FALSE(whole.ended) << row.name;
        for (std::size_t cut = 1; cut < row.text.size(); ++cut)
            ASSERT_EQ(read_in_pieces(ChatKind::OpenAiCompatible, row.text, {cut}), whole)
                << row.name << " cut at " << cut;
        std::vector<std::size_t> every;
        for (std::size_t i = 1; i < row.text.size(); ++i) every.push_back(i);
        EXPECT_EQ(read_in_pieces(ChatKind::OpenAiCompatible, row.text, every), whole) << row.name;
    }
}

// Each row gives the full expected Events: deltas, whether the stream ended, and the error text.
TEST(ChatStream, LinesThatEndOrAreIgnored) {
    using K = ChatKind;
    struct Case {
        K kind;
        std::string text;
        Events want;
    } cases[] = {
        // error wins over type, whatever else the object holds
        {K::Anthropic,
         "data: {\"type\":\"content_block_delta\",\"error\":{\"message\":\"over\"}}\n",
         {{}, true, "over"}},
        {K::OpenAiCompatible, "data: {\"error\":{\"message\":\"\"}}\n", {{}, true, ""}},
        {K::OpenAiCompatible,
         "data: {\"error\":\"plain\"}\n",
         {{}, true, "kesalahan dari penyedia AI"}},
        // an error that is there but null is no error
        {K::OpenAiCompatible,
         "data: {\"error\":null,\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n",
         {{"a"}, false, std::nullopt}},
        {K::OpenAiCompatible,
         "data: {\"error\":{\"message\":5}}\n",
         {{}, true, "kesalahan dari penyedia AI"}},
        // shapes that must not throw and carry nothing
        {K::OpenAiCompatible,
         "data: [1,2]\ndata: \"text\"\ndata: {\"choices\":{}}\ndata: {\"choices\":[5]}\n"
         "data: {\"choices\":[{\"delta\":[]}]}\ndata: {\"choices\":[{\"delta\":{\"content\":7}}]}\n"
         "data: {not json\ndata:\ndata:    \ndata\nid: 4\n",
         {}},
        {K::Anthropic,
         "data: {\"type\":5}\ndata: {\"type\":\"content_block_delta\",\"delta\":\"x\"}\n"
         "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":1}}\ndata: [DONE]x\n",
         {}},
        // no line feed at the end: the last line is dropped
        {K::OpenAiCompatible, "data: {\"choices\":[{\"delta\":{\"content\":\"x\"}}]}", {}},
        // invalid bytes are replaced, not fatal
        {K::OpenAiCompatible,
         "data: {\"choices\":[{\"delta\":{\"content\":\"a\xFF\"}}]}\n",
         {{"a\xEF\xBF\xBD"}, false, std::nullopt}},
        {K::OpenAiCompatible, "data: [DONE]\r\n", {{}, true, std::nullopt}},
        // the Anthropic end event means nothing to the other kind
        {K::OpenAiCompatible, "data: {\"type\":\"message_stop\"}\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_whole(c.kind, c.text), c.want) << c.text;
}

TEST(ChatStream, ReplacementCharacterKeepsTheLine) {
    Events e = read_whole(ChatKind::OpenAiCompatible,
                          "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\xFF\n");
    // The invalid byte after the closing brace is replaced, so the payload is no longer valid JSON
    // and yields nothing.
    EXPECT_EQ(e.deltas, std::vector<std::string>{});  // not JSON once the byte is replaced
    e = read_whole(ChatKind::OpenAiCompatible,
                   "data: {\"choices\":[{\"delta\":{\"content\":\"\xC3\"}}]}\n");
    // An incomplete sequence inside the string is replaced, so the value still parses and keeps
    // its text.
    EXPECT_EQ(e.deltas, std::vector<std::string>{"\xEF\xBF\xBD"});
}

TEST(ChatStream, OverlongLineEndsTheStream) {
    const std::string lost = "koneksi terputus: stream line longer than 1 MiB";
    std::string ok = "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n";
    // The 45-byte ok line fits in 64; the 65-byte line exceeds it, so the stream ends after "a"
    // and the final ok line is never read.
    std::string longline = ok + std::string(65, 'x') + "\n" + ok;
    Events whole = read_in_pieces(ChatKind::OpenAiCompatible, longline, {}, 64);
    EXPECT_EQ(whole, (Events{{"a"}, true, lost}));
    for (std::size_t cut = 1; cut < longline.size(); ++cut)
        ASSERT_EQ(read_in_pieces(ChatKind::OpenAiCompatible, longline, {cut}, 64), whole) << cut;
    std::string spread =
        "data: [\"" + std::string(30, 'x') + "\",\ndata: \"" + std::string(30, 'x') + "\"]\n" + ok;
    EXPECT_EQ(read_in_pieces(ChatKind::OpenAiCompatible, spread, {}, 64),
              (Events{{}, true, "koneksi terputus: stream event longer than 1 MiB"}));
    std::string fits = ok + std::string(64, 'x') + "\n" + ok;
    // 64 bytes is exactly the limit and passes, since both checks use >; the cut leaves 10 of them
    // waiting in the buffer between the two feeds.
    EXPECT_EQ(read_in_pieces(ChatKind::OpenAiCompatible, fits, {ok.size() + 10}, 64),
              (Events{{"a", "a"}, false, std::nullopt}));
}

}  // namespace
}  // namespace nimbara::ai
