/*
 * Percent-encodes text in two ways. form_encode keeps letters, digits and "*-._", turns a space
 * into '+' and escapes the rest; path_segment_encode escapes only what path_escapes lists. Both
 * reserve three bytes per input byte, the most one byte can grow to.
 */
#include "net/url_encode.hpp"

namespace nimbara {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_escaped(std::string& out, unsigned char c) {
    out.push_back('%');
    // Writes the high nibble, then the low one, in upper case: '^' (0x5E) becomes "%5E".
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
}

bool is_alnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool path_escapes(unsigned char c) {
    // Covers controls, DEL and every byte of a multi-byte UTF-8 sequence, so "é" becomes "%C3%A9".
    if (c < 0x20 || c >= 0x7F) return true;
    switch (c) {
        case ' ':
        case '"':
        case '#':
        case '%':
        case '/':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '`':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string form_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Cast to unsigned so bytes at 0x80 and above compare as 0x80..0xFF.
        auto c = static_cast<unsigned char>(ch);
        if (is_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            out.push_back(ch);
        else if (c == ' ')
            out.push_back('+');
        else
            append_escaped(out, c);
    }
    return out;
}

std::string path_segment_encode(std::string_view segment) {
    std::string out;
    out.reserve(segment.size() * 3);
    for (char ch : segment) {
        auto c = static_cast<unsigned char>(ch);
        if (path_escapes(c))
            append_escaped(out, c);
        else
            out.push_back(ch);
    }
    return out;
}

}  // namespace nimbara
