/*
 * Feeds decode_utf8_lossy a table of inputs with their expected outputs, covering valid text,
 * truncated sequences, bytes no sequence may start with, and bytes outside a lead byte's allowed
 * second-byte range, each ill-formed subpart counting as one replacement.
 */
#include "net/utf8.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

// The same three bytes the decoder appends as kReplacement, kept short so that expected outputs
// read as runs of replacements.
#define R "\xEF\xBF\xBD"

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

// The surrogate case gives three replacements: the second byte lies outside the range lead_of
// allows after that lead byte, so the lead alone is one subpart, and each of the two bytes after
// it is a stray continuation.
TEST(DecodeUtf8Lossy, ReplacesEachMaximalSubpartOnce) {
    const Case cases[] = {
        {"valid text is untouched", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E",
         "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        {"ISO-8859-1 letters", "caf\xE9 cr\xE8me", "caf" R " cr" R "me"},
        {"truncated at the end", "a\xE2\x82", "a" R},
        {"truncated before ASCII",
         "\xE2\x82"
         "A",
         R "A"},
        {"truncated four-byte",
         "\xF0\x9F\x98"
         "A",
         R "A"},
        {"surrogate", "\xED\xA0\x80", R R R},
        {"overlong", "\xC0\xAF", R R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R R R R},
        {"stray continuation", "\x80\xBF", R R},
        {"the standard's worked example",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         "a" R R R "b" R "c" R R "d"},
        {"NUL survives", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // The case name goes into the failure message, so a failing row can be told apart inside the
    // loop.
    for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace nimbara
