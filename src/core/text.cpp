#include "core/text.hpp"

#include <locale.h>
#include <wctype.h>

namespace nimbara {
namespace {

// Length of the well-formed sequence a lead byte starts, the allowed range of the byte after it
// (the later ones are always 80..BF) and the lead's payload bits; length 0 for a byte that can
// never start one.
struct Lead {
    std::size_t length;
    unsigned char low;
    unsigned char high;
    char32_t bits;
};

// The narrowed second-byte ranges after E0, ED, F0 and F4 reject overlong forms, surrogates and
// values past U+10FFFF at the first continuation byte. C0, C1, F5 to FF and the continuation bytes
// themselves get length 0.
Lead lead_of(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF, b & 0x1Fu};
    if (b == 0xE0) return {3, 0xA0, 0xBF, b & 0x0Fu};
    if (b == 0xED) return {3, 0x80, 0x9F, b & 0x0Fu};  // no surrogates
    if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF, b & 0x0Fu};
    if (b == 0xF0) return {4, 0x90, 0xBF, b & 0x07u};
    if (b == 0xF4) return {4, 0x80, 0x8F, b & 0x07u};  // nothing past U+10FFFF
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF, b & 0x07u};
    return {0, 0, 0, 0};
}

// The White_Space property of Unicode.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The built-in C.UTF-8 locale carries the Unicode case tables whatever locale the user runs.
locale_t unicode_locale() {
    // Created once, on first use, under the language's thread-safe static initialisation, and kept
    // for the program's life. It is null when C.UTF-8 cannot be made, which each caller checks
    // before use.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t simple_lower(char32_t cp) {
    locale_t l = unicode_locale();
    return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), l))
             : (cp < 0x80 && cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
}

char32_t simple_upper(char32_t cp) {
    locale_t l = unicode_locale();
    return l ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), l))
             : (cp < 0x80 && cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
}

// Characters whose upper case is more than one character; the locale's tables only know the
// one-to-one mappings. Generated from the Unicode 14 data (Python's str.upper).
struct MultiUpper {
    char32_t from;
    char32_t to[3];
};
// Searched linearly by encode_upper; entries with fewer than three targets leave the rest zero,
// which encode_upper skips.
constexpr MultiUpper kMultiUpper[] = {
    {0xDF, {0x53, 0x53}},
    {0x149, {0x2BC, 0x4E}},
    {0x1F0, {0x4A, 0x30C}},
    {0x390, {0x399, 0x308, 0x301}},
    {0x3B0, {0x3A5, 0x308, 0x301}},
    {0x587, {0x535, 0x552}},
    {0x1E96, {0x48, 0x331}},
    {0x1E97, {0x54, 0x308}},
    {0x1E98, {0x57, 0x30A}},
    {0x1E99, {0x59, 0x30A}},
    {0x1E9A, {0x41, 0x2BE}},
    {0x1F50, {0x3A5, 0x313}},
    {0x1F52, {0x3A5, 0x313, 0x300}},
    {0x1F54, {0x3A5, 0x313, 0x301}},
    {0x1F56, {0x3A5, 0x313, 0x342}},
    {0x1F80, {0x1F08, 0x399}},
    {0x1F81, {0x1F09, 0x399}},
    {0x1F82, {0x1F0A, 0x399}},
    {0x1F83, {0x1F0B, 0x399}},
    {0x1F84, {0x1F0C, 0x399}},
    {0x1F85, {0x1F0D, 0x399}},
    {0x1F86, {0x1F0E, 0x399}},
    {0x1F87, {0x1F0F, 0x399}},
    {0x1F88, {0x1F08, 0x399}},
    {0x1F89, {0x1F09, 0x399}},
    {0x1F8A, {0x1F0A, 0x399}},
    {0x1F8B, {0x1F0B, 0x399}},
    {0x1F8C, {0x1F0C, 0x399}},
    {0x1F8D, {0x1F0D, 0x399}},
    {0x1F8E, {0x1F0E, 0x399}},
    {0x1F8F, {0x1F0F, 0x399}},
    {0x1F90, {0x1F28, 0x399}},
    {0x1F91, {0x1F29, 0x399}},
    {0x1F92, {0x1F2A, 0x399}},
    {0x1F93, {0x1F2B, 0x399}},
    {0x1F94, {0x1F2C, 0x399}},
    {0x1F95, {0x1F2D, 0x399}},
    {0x1F96, {0x1F2E, 0x399}},
    {0x1F97, {0x1F2F, 0x399}},
    {0x1F98, {0x1F28, 0x399}},
    {0x1F99, {0x1F29, 0x399}},
    {0x1F9A, {0x1F2A, 0x399}},
    {0x1F9B, {0x1F2B, 0x399}},
    {0x1F9C, {0x1F2C, 0x399}},
    {0x1F9D, {0x1F2D, 0x399}},
    {0x1F9E, {0x1F2E, 0x399}},
    {0x1F9F, {0x1F2F, 0x399}},
    {0x1FA0, {0x1F68, 0x399}},
    {0x1FA1, {0x1F69, 0x399}},
    {0x1FA2, {0x1F6A, 0x399}},
    {0x1FA3, {0x1F6B, 0x399}},
    {0x1FA4, {0x1F6C, 0x399}},
    {0x1FA5, {0x1F6D, 0x399}},
    {0x1FA6, {0x1F6E, 0x399}},
    {0x1FA7, {0x1F6F, 0x399}},
    {0x1FA8, {0x1F68, 0x399}},
    {0x1FA9, {0x1F69, 0x399}},
    {0x1FAA, {0x1F6A, 0x399}},
    {0x1FAB, {0x1F6B, 0x399}},
    {0x1FAC, {0x1F6C, 0x399}},
    {0x1FAD, {0x1F6D, 0x399}},
    {0x1FAE, {0x1F6E, 0x399}},
    {0x1FAF, {0x1F6F, 0x399}},
    {0x1FB2, {0x1FBA, 0x399}},
    {0x1FB3, {0x391, 0x399}},
    {0x1FB4, {0x386, 0x399}},
    {0x1FB6, {0x391, 0x342}},
    {0x1FB7, {0x391, 0x342, 0x399}},
    {0x1FBC, {0x391, 0x399}},
    {0x1FC2, {0x1FCA, 0x399}},
    {0x1FC3, {0x397, 0x399}},
    {0x1FC4, {0x389, 0x399}},
    {0x1FC6, {0x397, 0x342}},
    {0x1FC7, {0x397, 0x342, 0x399}},
    {0x1FCC, {0x397, 0x399}},
    {0x1FD2, {0x399, 0x308, 0x300}},
    {0x1FD3, {0x399, 0x308, 0x301}},
    {0x1FD6, {0x399, 0x342}},
    {0x1FD7, {0x399, 0x308, 0x342}},
    {0x1FE2, {0x3A5, 0x308, 0x300}},
    {0x1FE3, {0x3A5, 0x308, 0x301}},
    {0x1FE4, {0x3A1, 0x313}},
    {0x1FE6, {0x3A5, 0x342}},
    {0x1FE7, {0x3A5, 0x308, 0x342}},
    {0x1FF2, {0x1FFA, 0x399}},
    {0x1FF3, {0x3A9, 0x399}},
    {0x1FF4, {0x38F, 0x399}},
    {0x1FF6, {0x3A9, 0x342}},
    {0x1FF7, {0x3A9, 0x342, 0x399}},
    {0x1FFC, {0x3A9, 0x399}},
    {0xFB00, {0x46, 0x46}},
    {0xFB01, {0x46, 0x49}},
    {0xFB02, {0x46, 0x4C}},
    {0xFB03, {0x46, 0x46, 0x49}},
    {0xFB04, {0x46, 0x46, 0x4C}},
    {0xFB05, {0x53, 0x54}},
    {0xFB06, {0x53, 0x54}},
    {0xFB13, {0x544, 0x546}},
    {0xFB14, {0x544, 0x535}},
    {0xFB15, {0x544, 0x53B}},
    {0xFB16, {0x54E, 0x546}},
    {0xFB17, {0x544, 0x53D}},
};

// A code point listed in kMultiUpper writes its whole sequence; any other goes through the
// one-to-one mapping.
void encode_upper(char32_t cp, std::string& out) {
    for (const MultiUpper& m : kMultiUpper) {
        if (m.from != cp) continue;
        for (char32_t c : m.to)
            if (c) append_utf8(c, out);
        return;
    }
    append_utf8(simple_upper(cp), out);
}

// Cased here means one of the two mappings changes the code point, so a letter without a case
// partner counts as uncased; without the locale only ASCII letters do.
bool is_cased(char32_t cp) {
    locale_t l = unicode_locale();
    if (!l) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    auto w = static_cast<wint_t>(cp);
    return towlower_l(w, l) != w || towupper_l(w, l) != w;
}

// A small fixed set of punctuation plus the combining diacritical marks block; these are looked
// past when finding a sigma's neighbours.
bool is_case_ignorable(char32_t cp) {
    return cp == '\'' || cp == '.' || cp == ':' || cp == 0xB7 || cp == 0x2019 ||
           (cp >= 0x300 && cp <= 0x36F);
}

// Σ at the end of a word: a cased letter before it and none after it.
bool is_final_sigma(const std::u32string& cps, std::size_t at) {
    // Worked example: in ΣΑΣ.EXE the sigma at index 2 has Α before it, the dot is skipped and E
    // follows, so it is not final. In ΟΔΟΣ nothing follows the last sigma, so it is final.
    std::size_t k = at;
    bool before = false;
    while (k > 0) {
        char32_t c = cps[--k];
        if (is_case_ignorable(c)) continue;
        before = is_cased(c);
        break;
    }
    if (!before) return false;
    for (k = at + 1; k < cps.size(); ++k) {
        if (is_case_ignorable(cps[k])) continue;
        return !is_cased(cps[k]);
    }
    return true;
}

}  // namespace

Utf8Step decode_utf8_at(std::string_view bytes, std::size_t at) {
    // Precondition: at < bytes.size(); the first byte is read directly.
    auto b = static_cast<unsigned char>(bytes[at]);
    if (b < 0x80) return {b, 1, true};
    Lead lead = lead_of(b);
    if (lead.length == 0) return {kReplacementCodePoint, 1, false};
    char32_t cp = lead.bits;
    std::size_t good = 1;  // bytes of the sequence that are valid so far
    // Stops at the sequence's length, at the end of the input, or at the first byte outside its
    // allowed range, whichever comes first. Only the first continuation byte uses the lead's
    // narrowed range.
    while (good < lead.length && at + good < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[at + good]);
        unsigned char low = good == 1 ? lead.low : 0x80;
        unsigned char high = good == 1 ? lead.high : 0xBF;
        if (c < low || c > high) break;
        cp = (cp << 6) | (c & 0x3Fu);
        ++good;
    }
    if (good == lead.length) return {cp, good, true};
    // Trace for E2 82 41: E2 wants three bytes and 82 fits 80..BF, so good is 2. 41 is out of
    // range, so U+FFFD covering two bytes is returned and 41 is decoded next on its own. good is
    // at least 1, so callers always advance.
    return {kReplacementCodePoint, good, false};
}

std::u32string decode_utf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        Utf8Step step = decode_utf8_at(bytes, i);
        out.push_back(step.code_point);
        i += step.length;
    }
    return out;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        Utf8Step step = decode_utf8_at(bytes, i);
        // A well-formed sequence is copied from the input rather than re-encoded, so valid text,
        // NUL bytes included, comes back byte for byte.
        if (step.well_formed)
            out.append(bytes.substr(i, step.length));
        else
            out.append(kReplacementUtf8);
        i += step.length;
    }
    return out;
}

std::string decode_text(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Only one mark is removed; a second one is well-formed and is kept as text.
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return decode_utf8_lossy(bytes);
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes) append_utf8(b, out);
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        Utf8Step step = decode_utf8_at(bytes, i);
        if (!step.well_formed) return false;
        i += step.length;
    }
    return true;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    // Precondition: valid UTF-8. Every byte outside 80..BF starts a scalar, and a lead of F0 or
    // above starts a four-byte one, which UTF-16 writes as a surrogate pair; F0 9F 98 80 counts 1
    // + 1 = 2.
    for (unsigned char b : utf8) {
        if ((b & 0xC0) != 0x80) ++units;  // one per scalar ...
        if (b >= 0xF0) ++units;           // ... and a second for those past the BMP
    }
    return units;
}

std::string_view first_scalars(std::string_view utf8, std::size_t count) {
    std::size_t at = 0;
    // Continuation bytes are skipped so the cut lands on a lead byte, and the loop stops at the
    // lead of scalar count + 1. For h C3 A9 l l o with count 2, h and C3 use up the count, A9 is
    // skipped, and the first l ends it: three bytes. If the text runs out first, all of it is
    // returned.
    for (; at < utf8.size(); ++at) {
        if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
        if (count == 0) break;
        --count;
    }
    return utf8.substr(0, at);
}

// Expects a scalar value. The thresholds 0x80, 0x800 and 0x10000 choose one to four bytes, and
// each continuation byte carries six bits under the 10xxxxxx marker.
void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string_view trim(std::string_view text, std::string_view bytes) {
    // If every byte is in the set, npos gives an empty view; otherwise end is at least begin. The
    // view points into text, so it lives only as long as the caller's buffer.
    auto begin = text.find_first_not_of(bytes);
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(bytes);
    return text.substr(begin, end - begin + 1);
}

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        Utf8Step step = decode_utf8_at(text, begin);
        if (!step.well_formed || !is_unicode_space(step.code_point)) break;
        begin += step.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last sequence (at most four bytes).
        std::size_t start = end - 1;
        // Walks back over at most three continuation bytes and never past begin, so a sequence
        // already consumed from the front is not revisited.
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        Utf8Step step = decode_utf8_at(text, start);
        // The decoded sequence must end exactly at end. With x followed by a lone C2, the C2
        // decodes as ill-formed and the trim stops, leaving the byte.
        if (!step.well_formed || start + step.length != end || !is_unicode_space(step.code_point))
            break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string lower_case(std::string_view text) {
    std::u32string cps = decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t cp = cps[i];
        // Handled ahead of simple_lower because the result is two code points, which a one-to-one
        // mapping cannot give.
        if (cp == 0x130) {  // capital I with dot above keeps its dot
            append_utf8('i', out);
            append_utf8(0x307, out);
        } else if (cp == 0x3A3) {
            // Σ's lowercase depends on its neighbours, so the whole decoded text is passed, not
            // just cp.
            append_utf8(is_final_sigma(cps, i) ? 0x3C2 : 0x3C3, out);
        } else {
            append_utf8(simple_lower(cp), out);
        }
    }
    return out;
}

std::string upper_case_first(std::string_view text) {
    if (text.empty()) return {};
    // Only the first character is decoded; an ill-formed start is one U+FFFD.
    Utf8Step first = decode_utf8_at(text, 0);
    std::string out;
    out.reserve(text.size() + 4);
    encode_upper(first.code_point, out);
    // The rest is appended as raw bytes, so ill-formed bytes after the first character stay as
    // they were.
    out.append(text.substr(first.length));
    return out;
}

}  // namespace nimbara
