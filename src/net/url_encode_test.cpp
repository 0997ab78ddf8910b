/*
 * Table tests for both encoders, pinning which bytes each keeps. This includes symbols such as "^"
 * and "=" that the form encoding escapes but a path segment keeps.
 */
#include "net/url_encode.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(FormEncode, WebFormRules) {
    const Case cases[] = {
        {"bank central", "bank+central"},
        {"^JKSE", "%5EJKSE"},
        {"", ""},
        {"BBCA.JK", "BBCA.JK"},
        {"*-._", "*-._"},
        {"~+&=/?#%", "%7E%2B%26%3D%2F%3F%23%25"},
        {"é€", "%C3%A9%E2%82%AC"},
        {"\n", "%0A"},
    };
    // The input is streamed so a failing row shows.
    for (const auto& c : cases) EXPECT_EQ(form_encode(c.in), c.out) << c.in;
}

TEST(PathSegmentEncode, EscapesOnlyWhatAnHttpsPathSegmentMust) {
    // "|[]:;@!$&'()*+," passes through unchanged because path_escapes does not list these
    // characters.
    const Case cases[] = {
        {"BBCA.JK", "BBCA.JK"},
        {"^JKSE", "^JKSE"},
        {"GC=F", "GC=F"},
        {"BTC-USD", "BTC-USD"},
        {"EURIDR=X", "EURIDR=X"},
        {"a b", "a%20b"},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {"?#", "%3F%23"},
        {"\\`{}<>\"", "%5C%60%7B%7D%3C%3E%22"},
        {"|[]:;@!$&'()*+,", "|[]:;@!$&'()*+,"},
        {"\x01\x7f", "%01%7F"},
        {"é", "%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(path_segment_encode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace nimbara
