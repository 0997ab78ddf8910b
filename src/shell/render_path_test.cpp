/*
 * Tests software_render_switch with a per-test temporary folder passed as the device folder and a
 * map read as the environment.
 */
#include "shell/render_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

class RenderPath : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs and separate tests from sharing a
        // folder.
        root_ = fs::temp_directory_path() /
                ("nimbara-dri-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void nodes(const std::vector<std::string>& names) {
        // Empty files are enough, since only the names are looked at.
        for (const auto& n : names) std::ofstream(root_ / n) << "";
    }

    std::optional<EnvSwitch> decide(const fs::path& dri) {
        // Names absent from the map give nullptr, as getenv would.
        return software_render_switch(dri, [this](const char* name) -> const char* {
            auto it = env_.find(name);
            return it == env_.end() ? nullptr : it->second.c_str();
        });
    }

    fs::path root_;
    std::map<std::string, std::string> env_;
};

TEST_F(RenderPath, SharedMemoryOnlyWhenNoRenderNodeAndNoChoiceOfTheUsers) {
    struct Case {
        const char* what;
        std::vector<std::string> nodes;
        bool expect_switch;
    };
    for (const Case& c :
         {Case{"no nodes", {}, true}, Case{"card without render node", {"card0"}, true},
          Case{"render node", {"card0", "renderD128"}, false}}) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each case so that earlier nodes do not carry into later cases.
        fs::remove_all(root_);
        fs::create_directories(root_);
        nodes(c.nodes);
        auto s = decide(root_);
        ASSERT_EQ(s.has_value(), c.expect_switch);
        if (s) {
            EXPECT_EQ(s->name, "WEBKIT_DISABLE_DMABUF_RENDERER");
            EXPECT_EQ(s->value, "1");
        }
    }
}

TEST_F(RenderPath, AMissingDeviceFolderMeansNoGpu) {
    EXPECT_TRUE(decide(root_ / "absent").has_value());
}

TEST_F(RenderPath, TheUsersOwnSettingWinsEvenWhenItIsZero) {
    // Even "0" wins, because only the presence of the variable is checked.
    env_.emplace("WEBKIT_DISABLE_DMABUF_RENDERER", "0");
    EXPECT_FALSE(decide(root_).has_value());
}

}  // namespace
}  // namespace nimbara
