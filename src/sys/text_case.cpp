#include "sys/text_case.hpp"

#include <locale.h>
#include <wctype.h>

#include <vector>

namespace nimbara {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8, one U+FFFD per maximal ill-formed subpart.
std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < s.size()) {
        unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Lead bytes 0xC0, 0xC1, 0xF5 and up, and stray continuation bytes, fall to the else
        // branch. lo and hi narrow the second byte so that overlong forms, surrogates (after 0xED)
        // and code points above U+10FFFF (after 0xF4) are refused.
        int need = 0;
        char32_t cp = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF)
            need = 1, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            need = 2, cp = b & 0x0F, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4)
            need = 3, cp = b & 0x07, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int got = 0;
        // Only the first continuation byte uses the narrowed range. On a bad or missing byte, j
        // stops there and that byte is read again as a new start. Example: ED A0 80 X gives three
        // U+FFFD and then X, because A0 is outside ED's 80..9F.
        for (; got < need && j < s.size(); ++got, ++j) {
            unsigned char c = byte(j);
            if (c < lo || c > hi) break;
            lo = 0x80, hi = 0xBF;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(got == need ? cp : kReplacement);
        i = j;
    }
    return out;
}

// One to four bytes chosen by range; for example U+00E9 becomes C3 A9.
void encode(char32_t cp, std::string& out) {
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

// The built-in C.UTF-8 locale carries the Unicode case tables whatever locale the user runs.
locale_t unicode_locale() {
    // Made once on first use; newlocale returns a null locale on failure, which the callers test.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t simple_lower(char32_t cp) {
    locale_t l = unicode_locale();
    return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), l))
             : (cp < 0x80 && cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
}

bool is_cased(char32_t cp) {
    locale_t l = unicode_locale();
    if (!l) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    auto w = static_cast<wint_t>(cp);
    // Counted as cased when either case mapping changes it.
    return towlower_l(w, l) != w || towupper_l(w, l) != w;
}

bool is_case_ignorable(char32_t cp) {
    return cp == '\'' || cp == '.' || cp == ':' || cp == 0xB7 || cp == 0x2019 ||
           (cp >= 0x300 && cp <= 0x36F);
}

// Σ at the end of a word: a cased letter before it and none after it.
bool is_final_sigma(const std::vector<char32_t>& cps, std::size_t at) {
    std::size_t k = at;
    bool before = false;
    while (k > 0) {
        char32_t c = cps[--k];
        if (is_case_ignorable(c)) continue;
        before = is_cased(c);
        break;
    }
    if (!before) return false;
    // Example: in ΣΑΣ.EXE the last Σ follows Α, the dot is skipped and E is cased, so it stays σ.
    for (k = at + 1; k < cps.size(); ++k) {
        if (is_case_ignorable(cps[k])) continue;
        return !is_cased(cps[k]);
    }
    return true;
}

}  // namespace

std::string lower_case(std::string_view text) {
    std::vector<char32_t> cps = decode(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t cp = cps[i];
        if (cp == 0x130) {  // capital I with dot above keeps its dot
            encode('i', out);
            encode(0x307, out);
        } else if (cp == 0x3A3) {
            encode(is_final_sigma(cps, i) ? 0x3C2 : 0x3C3, out);
        } else {
            encode(simple_lower(cp), out);
        }
    }
    return out;
}

}  // namespace nimbara
