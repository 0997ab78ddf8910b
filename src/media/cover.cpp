/*
 * Converts cover pictures to and from "data:" addresses. Outgoing bytes get a type sniffed from
 * their first bytes and are base64-encoded straight into the address string. Incoming addresses
 * are split at the first comma, and the header's last parameter picks base64 or percent decoding.
 * Both decoders work out the decoded size from the text before producing any byte, and refuse
 * empty or over-limit results.
 */
#include "media/cover.hpp"

#include <array>
#include <cstdint>
#include <memory>

namespace nimbara {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> make_values() {
    std::array<int, 256> v{};
    // Every byte outside the alphabet, '=' included, maps to -1 so the decoder can reject it.
    for (int& x : v) x = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = i;
    return v;
}
constexpr auto kValues = make_values();

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::optional<std::string> decode_base64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    // Example: "Zm9vYg==" has 8 characters, so 8/4*3 = 6, minus 2 for padding, gives 4 bytes,
    // known before any decoding.
    std::size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    std::size_t size = text.size() / 4 * 3 - pad;
    if (size == 0 || size > kMaxCoverBytes) return std::nullopt;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int value = kValues[static_cast<unsigned char>(c)];
            // '=' is accepted only in the last group and only at its last pad positions, so "Zg=a"
            // and "====" fail. As padding it adds zero bits.
            bool padding = c == '=' && i + 4 == text.size() && k >= 4 - pad;
            if (value < 0 && !padding) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value < 0 ? 0 : value);
        }
        out += static_cast<char>(group >> 16);
        out += static_cast<char>((group >> 8) & 0xFF);
        out += static_cast<char>(group & 0xFF);
    }
    // Each group wrote three bytes; trimming drops the ones that came from padding.
    out.resize(size);
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decode_percent(std::string_view text) {
    // Every escape shrinks three characters to one byte: count them before decoding.
    std::size_t escapes = 0;
    for (char c : text) escapes += c == '%';
    // Keeps the subtraction below from wrapping when escapes crowd the text, as in "%%%".
    if (text.size() < 2 * escapes) return std::nullopt;
    std::size_t size = text.size() - 2 * escapes;
    if (size == 0 || size > kMaxCoverBytes) return std::nullopt;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after its '%'. For "ab%4" the size check passes (4 - 2 =
        // 2), but this check rejects it.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

}  // namespace

std::string_view sniff_picture_type(std::string_view bytes) {
    // Anything not starting like PNG or BMP is labelled JPEG, so the type is never taken from what
    // the content claims to be.
    if (bytes.starts_with("\x89PNG")) return "image/png";
    if (bytes.starts_with("BM")) return "image/bmp";
    return "image/jpeg";
}

namespace {

void append_base64(std::string_view bytes, std::string& out) {
    std::size_t i = 0;
    auto at = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t g = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kAlphabet[g >> 18];
        out += kAlphabet[(g >> 12) & 63];
        out += kAlphabet[(g >> 6) & 63];
        out += kAlphabet[g & 63];
    }
    // One leftover byte gives two characters and "==", and two leftover bytes give three
    // characters and "=". For example, "f" gives "Zg==".
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        std::uint32_t g = at(i) << 16;
        if (rest == 2) g |= at(i + 1) << 8;
        out += kAlphabet[g >> 18];
        out += kAlphabet[(g >> 12) & 63];
        out += rest == 2 ? kAlphabet[(g >> 6) & 63] : '=';
        out += '=';
    }
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    append_base64(bytes, out);
    return out;
}

std::string data_address(std::string_view type, std::string_view bytes) {
    std::string out;
    // 5 is for "data:" and 8 is for ";base64,", plus four characters for each started group of
    // three bytes.
    out.reserve(5 + type.size() + 8 + (bytes.size() + 2) / 3 * 4);
    out.append("data:").append(type).append(";base64,");
    append_base64(bytes, out);
    return out;
}

CoverData cover_data_address(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > kMaxCoverBytes) return nullptr;
    return std::make_shared<const std::string>(data_address(sniff_picture_type(bytes), bytes));
}

std::optional<std::string> decode_data_address(std::string_view address) {
    if (address.size() < 5 || !equals_ascii_nocase(address.substr(0, 5), "data:"))
        return std::nullopt;
    address.remove_prefix(5);
    std::size_t comma = address.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view head = address.substr(0, comma);
    std::string_view data = address.substr(comma + 1);
    // Only the last parameter of the header decides, and case is ignored. The media type is not
    // checked, and any other header leads to percent decoding.
    std::size_t semicolon = head.rfind(';');
    bool base64 = semicolon != std::string_view::npos &&
                  equals_ascii_nocase(head.substr(semicolon + 1), "base64");
    return base64 ? decode_base64(data) : decode_percent(data);
}

}  // namespace nimbara
