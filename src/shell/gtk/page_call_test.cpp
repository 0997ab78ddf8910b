/*
 * Checks page_call's ownership rules with a fake engine that borrows arguments the way the real
 * one does. Each built argument set is freed once the engine lets go, a caller's own reference
 * survives the call, and event_arguments keeps name and text byte for byte. g_live_payloads counts
 * payload buffers still alive.
 */
#include "shell/gtk/page_call.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbara {
namespace {

// Counts arguments still alive through the release of a payload inside them.
int g_live_payloads = 0;

// Builds a floating a{sv} whose p entry wraps a two-byte buffer, "x" and its NUL. The buffer's
// free function decrements the counter, so the count drops only when no variant holds those bytes.
GVariant* counted_arguments() {
    ++g_live_payloads;
    GBytes* bytes = g_bytes_new_with_free_func(
        "x", 2, [](gpointer) { --g_live_payloads; }, nullptr);
    GVariant* text = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, FALSE);
    g_bytes_unref(bytes);
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "p", text);
    return g_variant_builder_end(&builder);
}

// Borrows as the web engine does: a hold of its own while the call is in flight, given back when
// the page has run it, and never the caller's floating reference.
struct BorrowingEngine {
    std::vector<GVariant*> in_flight;
    bool saw_floating = false;

    void call(GVariant* args) {
        saw_floating = saw_floating || g_variant_is_floating(args);
        in_flight.push_back(g_variant_ref(args));
    }
    void page_ran_them() {
        for (GVariant* v : in_flight) g_variant_unref(v);
        in_flight.clear();
    }
};

TEST(PageCall, EveryCallGivesBackWhatItBuilt) {
    g_live_payloads = 0;
    BorrowingEngine engine;
    for (int i = 0; i < 200; ++i)
        call_with_arguments(counted_arguments(), [&](GVariant* a) { engine.call(a); });
    EXPECT_FALSE(engine.saw_floating) << "the engine would be left a reference nobody releases";
    // All 200 payloads are alive only through the engine's own references, so releasing them must
    // bring the count to zero.
    EXPECT_EQ(g_live_payloads, 200) << "the engine still holds what it borrowed";
    engine.page_ran_them();
    EXPECT_EQ(g_live_payloads, 0);
}

TEST(PageCall, ArgumentsTheCallerOwnsStayTheCallers) {
    g_live_payloads = 0;
    GVariant* owned = g_variant_ref_sink(counted_arguments());
    BorrowingEngine engine;
    call_with_arguments(owned, [&](GVariant* a) { engine.call(a); });
    engine.page_ran_them();
    // With the engine done, only the caller's sunk reference keeps this payload alive.
    ASSERT_EQ(g_live_payloads, 1);
    EXPECT_STREQ(g_variant_get_type_string(owned), "a{sv}");
    g_variant_unref(owned);
    EXPECT_EQ(g_live_payloads, 0);
    // A null argument reaches the call unchanged.
    call_with_arguments(nullptr, [](GVariant* a) { EXPECT_EQ(a, nullptr); });
}

TEST(PageCall, EventArgumentsCarryNameAndTextUnchanged) {
    const std::string cases[] = {"", R"({"text":"a\"b</script>\u2028"})",
                                 "caf\xc3\xa9 \xf0\x9f\x98\x80", std::string(20000, 'z')};
    for (const std::string& text : cases) {
        GVariant* args = g_variant_ref_sink(event_arguments("ai://delta", text));
        const gchar* name = nullptr;
        const gchar* payload = nullptr;
        ASSERT_TRUE(g_variant_lookup(args, "n", "&s", &name));
        ASSERT_TRUE(g_variant_lookup(args, "p", "&s", &payload));
        EXPECT_STREQ(name, "ai://delta");
        EXPECT_EQ(std::string(payload), text);
        g_variant_unref(args);
    }
}

}  // namespace
}  // namespace nimbara
