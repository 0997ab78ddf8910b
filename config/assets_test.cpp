/*
 * Checks that every embedded entry decodes to its plain size, is found by its own path and sits in
 * strictly increasing order. It also checks that damaged Brotli data yields nullopt, that request
 * paths map as expected, and that the configuration carries all six icon sizes.
 */
#include "assets.hpp"

#include <gtest/gtest.h>

#include "app_config.hpp"

namespace nimbara {
namespace {

TEST(EmbeddedFiles, EveryEntryDecodesToItsPlainSize) {
    ASSERT_GT(kEmbeddedFileCount, 0u);
    for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
        const EmbeddedFile& f = kEmbeddedFiles[i];
        SCOPED_TRACE(f.path);
        auto bytes = embedded_bytes(f);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), f.plain_size);
        EXPECT_EQ(find_embedded(f.path), &f);
        if (i > 0) {
            // Strictly less, which also rules out duplicate paths that find_embedded could not
            // tell apart.
            EXPECT_LT(std::string_view(kEmbeddedFiles[i - 1].path), std::string_view(f.path));
        }
    }
}

TEST(EmbeddedFiles, DamagedDataIsRefusedNotServed) {
    const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
    // Marked as Brotli with a plain size of 100, so the bytes must decode, and these fail to.
    EmbeddedFile broken{"/x.js", "text/javascript", garbage, sizeof garbage, 100, true};
    EXPECT_FALSE(embedded_bytes(broken));
}

TEST(EmbeddedFiles, RequestPathsMapToTablePaths) {
    EXPECT_EQ(asset_path_of("/"), "/index.html");
    EXPECT_EQ(asset_path_of(""), "/index.html");
    EXPECT_EQ(asset_path_of("/index.html?v=1#top"), "/index.html");
    EXPECT_EQ(asset_path_of("/assets/a.js"), "/assets/a.js");
    EXPECT_EQ(find_embedded("/no/such/file.js"), nullptr);
    // Only an absent key to the table; no path normalisation takes place.
    EXPECT_EQ(find_embedded("/../index.html"), nullptr);
}

TEST(AppConfig, CarriesEveryIconSize) {
    AppConfig config = build_app_config();
    ASSERT_EQ(config.icons.size(), 6u);
    // Bytes 1 to 3 of a PNG signature read "PNG".
    for (const auto& icon : config.icons) EXPECT_EQ(icon.png.substr(1, 3), "PNG");
    // 22 lies 2 from 24 and 6 from 16; 1000, past the largest size, gets 256.
    EXPECT_EQ(pick_icon(config, 22)->size, 24);
    EXPECT_EQ(pick_icon(config, 1000)->size, 256);
    EXPECT_EQ(config.window.width, 372.0);
    EXPECT_FALSE(config.window.visible);
    EXPECT_EQ(config.origin, "nimbara://app");
}

}  // namespace
}  // namespace nimbara
