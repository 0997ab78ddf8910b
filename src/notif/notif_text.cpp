#include "notif/notif_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "core/text.hpp"

namespace nimbara {
namespace {

bool ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// For every offset, where a tag whose attributes start there would end: the offset of the first
// ">" outside quoted values (which may hold ">"), or npos when the body ends first. Worked out from
// the end in one pass, so a body full of unclosed tags costs no more than one without.
std::vector<std::size_t> tag_ends(std::string_view s) {
    constexpr std::size_t npos = std::string_view::npos;
    std::vector<std::size_t> ends(s.size() + 1, npos);
    std::size_t plain = npos, in_double = npos, in_single = npos;  // from the next offset on
    for (std::size_t i = s.size(); i-- > 0;) {
        char c = s[i];
        std::size_t here = c == '>' ? i : c == '"' ? in_double : c == '\'' ? in_single : plain;
        if (c == '"') in_double = plain;
        if (c == '\'') in_single = plain;
        plain = ends[i] = here;
    }
    return ends;
}

constexpr std::size_t kUnclosed = std::string_view::npos;

// Length of a markup tag the servers render starting at `at` ("<b>", "</a>", "<img src=… />"),
// kUnclosed when such a tag starts there but the text ends before it does, or 0 when the "<"
// starts something else. `ends` is tag_ends() of `s`, filled on first need.
std::size_t markup_tag_length(std::string_view s, std::size_t at, std::vector<std::size_t>& ends) {
    constexpr std::size_t kLongestName = 3;
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '/') ++i;
    std::size_t name_start = i;
    while (i < s.size() && ascii_alpha(s[i]) && i - name_start <= kLongestName) ++i;
    std::string name = lower_ascii(s.substr(name_start, i - name_start));
    if (name != "b" && name != "i" && name != "u" && name != "a" && name != "img") return 0;
    if (i >= s.size()) return kUnclosed;
    if (s[i] != '>' && s[i] != '/' && s[i] != ' ' && s[i] != '\t' && s[i] != '\n') return 0;
    if (ends.empty()) ends = tag_ends(s);
    return ends[i] == std::string_view::npos ? kUnclosed : ends[i] + 1 - at;
}

// Decodes the entity at `at` ("&amp;") into `out`; its length, or 0 when it is none.
std::size_t decode_entity(std::string_view s, std::size_t at, std::string& out) {
    // Entities are short: looking further for the ";" would cost a scan of the rest per "&".
    constexpr std::size_t kLongest = 12;
    std::size_t end = s.substr(at, kLongest + 1).find(';');
    if (end == std::string_view::npos) return 0;
    end += at;
    std::string_view name = s.substr(at + 1, end - at - 1);
    static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed{
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
    for (const auto& [n, c] : kNamed) {
        if (name == n) {
            out += c;
            return end - at + 1;
        }
    }
    if (name.size() < 2 || name[0] != '#') return 0;
    int base = 10;
    std::string_view digits = name.substr(1);
    if (digits[0] == 'x' || digits[0] == 'X') {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    append_utf8(static_cast<char32_t>(value), out);
    return end - at + 1;
}

bool blank(std::string_view line) {
    return trim_unicode_space(line).empty();
}

std::string cut(std::string_view text, std::size_t chars) {
    return std::string(first_scalars(text, chars));
}

std::optional<std::string_view> first_non_blank_line(std::string_view text) {
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!blank(line)) return line;
        start = end + 1;
    }
    return std::nullopt;
}

// strip_body_markup() of a body's first bytes when `cut_short`: a tag that does not end within
// them may end further on, so the text stops there rather than show the tag's inside.
std::string strip_markup(std::string_view body, bool cut_short) {
    std::vector<std::size_t> ends;
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size();) {
        // Plain text goes over in runs: a body may be megabytes long.
        std::size_t special = std::min(body.find_first_of("<&", i), body.size());
        out.append(body, i, special - i);
        i = special;
        if (i == body.size()) break;
        if (body[i] == '<') {
            std::size_t n = markup_tag_length(body, i, ends);
            if (n == kUnclosed && cut_short) break;
            if (n != 0 && n != kUnclosed) {
                i += n;
                continue;
            }
        } else if (body[i] == '&') {
            if (std::size_t n = decode_entity(body, i, out)) {
                i += n;
                continue;
            }
        }
        out += body[i++];
    }
    return out;
}

}  // namespace

std::string strip_body_markup(std::string_view body) {
    return strip_markup(body, false);
}

NotifLines notification_lines(std::string_view summary, std::string_view body) {
    NotifLines out;
    std::optional<std::string_view> title = first_non_blank_line(summary);
    if (title) title = trim_unicode_space(*title);
    std::string text;
    bool first = true;
    // The body's lines are looked at only until the text is long enough: a body may be megabytes.
    for (std::size_t start = 0; start <= body.size() && text.size() < kMaxLineChars * 4;) {
        std::size_t end = std::min(body.find('\n', start), body.size());
        std::string_view line = body.substr(start, end - start);
        start = end + 1;
        if (blank(line)) continue;
        if (!title) {
            title = line;
            continue;
        }
        if (!first) text += " \xC2\xB7 ";
        first = false;
        text += line;
    }
    if (!title) return out;
    out.title = cut(*title, kMaxLineChars);
    out.text = cut(text, kMaxLineChars);
    return out;
}

NotifLines notify_lines(std::string_view summary, std::string_view body) {
    // Cut before the markup goes: the head holds the two lines the island keeps with room for
    // their markup, and reading markup costs a few bytes of bookkeeping for every byte read.
    bool cut_short = body.size() > kMaxBodyBytes;
    if (cut_short) {
        std::size_t end = kMaxBodyBytes;
        while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) --end;
        body = body.substr(0, end);
    }
    return notification_lines(summary, strip_markup(body, cut_short));
}

std::string app_part(std::string_view name) {
    return cut(name, kMaxAppChars);
}

std::string log_text(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F: some terminals take U+009B as the start of an escape sequence.
            auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> notification_app(std::string_view app_name,
                                            std::string_view desktop_entry) {
    std::string_view app = !app_name.empty() ? app_name : desktop_entry;
    if (app.empty()) return std::nullopt;
    return app_part(app);
}

}  // namespace nimbara
