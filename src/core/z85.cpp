/*
 * Converts between bytes and Z85 text, each 4-byte group becoming 5 characters from kAlphabet and
 * back; a length that is not made of whole groups gives nothing. Decoding looks characters up in
 * kDecoder, a 256-entry table built at compile time from the same alphabet, so both directions
 * share one digit order.
 */
#include "core/z85.hpp"

#include <array>

namespace nimbara {
namespace {

constexpr char kAlphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Every byte maps to −1 except the 85 alphabet characters, which map to their position; the
// unsigned char cast keeps bytes above 0x7F at valid indexes.
constexpr std::array<int, 256> make_decoder() {
    std::array<int, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 85; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr auto kDecoder = make_decoder();

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Big-endian: the first byte is the most significant.
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) |
                              (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char chunk[5];
        // Digits are filled from the last slot, so the most significant base-85 digit is written
        // first.
        for (int j = 4; j >= 0; --j) {
            chunk[j] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(chunk, 5);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
    if (text.size() % 5 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 5 * 4);
    for (std::size_t i = 0; i < text.size(); i += 5) {
        // 64 bits, because five digits can reach 85^5 − 1 = 4437053124.
        std::uint64_t value = 0;
        for (std::size_t j = 0; j < 5; ++j) {
            int digit = kDecoder[static_cast<unsigned char>(text[i + j])];
            if (digit < 0) return std::nullopt;
            value = value * 85 + static_cast<std::uint64_t>(digit);
        }
        // Five digits can spell numbers past 2^32; such text is not valid Z85.
        if (value > 0xFFFFFFFFull) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(value >> 24));
        out.push_back(static_cast<std::uint8_t>(value >> 16));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return out;
}

}  // namespace nimbara
