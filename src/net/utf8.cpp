#include "net/utf8.hpp"

namespace nimbara {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence a lead byte starts and the allowed range of the byte after
// it (the later ones are always 80..BF); 0 for a byte that can never start one.
struct Lead {
    int length;
    unsigned char low;
    unsigned char high;
};

Lead lead_of(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};  // nothing past U+10FFFF
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    return {0, 0, 0};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        Lead lead = lead_of(b);
        if (lead.length == 0) {
            out.append(kReplacement);
            ++i;
            continue;
        }
        int good = 1;  // bytes of the sequence that are valid so far
        while (good < lead.length && i + good < n) {
            auto c = static_cast<unsigned char>(bytes[i + good]);
            unsigned char low = good == 1 ? lead.low : 0x80;
            unsigned char high = good == 1 ? lead.high : 0xBF;
            if (c < low || c > high) break;
            ++good;
        }
        if (good == lead.length)
            out.append(bytes.substr(i, static_cast<std::size_t>(good)));
        else
            out.append(kReplacement);
        i += static_cast<std::size_t>(good);
    }
    return out;
}

}  // namespace nimbara
