/*
 * Runs PulseVolume against a real pulseaudio, started fresh for each test with two null sinks on a
 * private socket. The tests check round trips, clamping, mute handling, following a new default
 * sink, and reconnecting after the server goes away. The fixture skips when pulseaudio or pactl is
 * not on the path.
 */
#include "sys/linux/pulse_volume.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shell's command -v returns 0 only when the program is found.
bool on_path(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A private sound server with two null sinks, "one" (the default) and "two", on a socket of its
// own.
class SoundServer {
  public:
    // mkdtemp makes a fresh directory holding the server's HOME and XDG_RUNTIME_DIR, with the
    // runtime folder limited to its owner. The socket path inside it becomes the address.
    SoundServer() {
        std::string pattern = (fs::temp_directory_path() / "nimbara-pulse-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "runtime");
        fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        address_ = "unix:" + (dir_ / "native").string();
    }
    ~SoundServer() {
        stop();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    const std::string& address() const { return address_; }

    // -n skips the default configuration, so only the listed modules load. An exit idle time of -1
    // keeps the server running with no clients, and anonymous auth lets clients connect without a
    // cookie.
    bool start() {
        std::vector<std::string> args = {
            "pulseaudio",
            "--daemonize=no",
            "-n",
            "--use-pid-file=no",
            "--exit-idle-time=-1",
            "--disable-shm=yes",
            "--log-target=file:" + (dir_ / "log").string(),
            "--load=module-null-sink sink_name=one",
            "--load=module-null-sink sink_name=two",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
                (dir_ / "native").string(),
        };
        // This minimal environment keeps the server away from the user's own home and runtime
        // folder.
        std::vector<std::string> env = {"HOME=" + (dir_ / "home").string(),
                                        "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
                                        "PATH=/usr/bin:/bin"};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0)
            return false;
        // Polls up to 100 times, 50 ms apart (about 5 s), until pactl reaches the server and makes
        // "one" the default.
        for (int i = 0; i < 100; ++i) {
            if (pactl("info") == 0 && pactl("set-default-sink one") == 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Resetting to -1 makes a second stop do nothing, for example the destructor's call after
        // a test has already stopped the server.
        pid_ = -1;
    }

    // Returns the shell's status; PULSE_SERVER points pactl at this server only.
    int pactl(const std::string& args) const {
        return std::system(
            ("PULSE_SERVER=" + address_ + " pactl " + args + " >/dev/null 2>&1").c_str());
    }

  private:
    fs::path dir_;
    std::string address_;
    pid_t pid_ = -1;
};

class PulseVolumeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!on_path("pulseaudio") || !on_path("pactl"))
            GTEST_SKIP() << "pulseaudio is not installed";
        ASSERT_TRUE(server.start()) << "the sound server did not start";
    }
    SoundServer server;
};

// One unit of the server's volume scale, where 65536 is full. Levels pass through whole units, so
// reads are compared within one step.
constexpr float kStep = 1.0f / 65536.0f;

TEST_F(PulseVolumeTest, LevelRoundTripsAndSettingItUnmutes) {
    PulseVolume v(server.address());
    // The sink is muted first, so an unmuted read afterwards shows that setting the level cleared
    // the mute.
    v.apply(std::nullopt, true);
    set_volume(v, 0.35);
    auto level = v.read();
    ASSERT_TRUE(level);
    EXPECT_NEAR(level->volume, 0.35f, kStep);
    EXPECT_FALSE(level->muted);
}

TEST_F(PulseVolumeTest, ClampingAndTheMuteSwitch) {
    struct Case {
        double value;
        float level;
        bool muted_after;  // starting muted at 0.5
    };
    const Case cases[] = {
        {1.7, 1.0f, false}, {-0.2, 0.0f, true}, {0.0, 0.0f, true}, {1.0, 1.0f, false}};
    PulseVolume v(server.address());
    for (const auto& c : cases) {
        set_volume(v, 0.5);
        set_mute(v, true);
        set_volume(v, c.value);
        auto level = v.read();
        ASSERT_TRUE(level) << c.value;
        EXPECT_NEAR(level->volume, c.level, kStep) << c.value;
        EXPECT_EQ(level->muted, c.muted_after) << c.value;
    }

    set_volume(v, 0.6);
    set_mute(v, true);
    auto muted = v.read();
    ASSERT_TRUE(muted);
    EXPECT_TRUE(muted->muted);
    EXPECT_NEAR(muted->volume, 0.6f, kStep);  // muting keeps the level
}

TEST_F(PulseVolumeTest, FollowsANewDefaultSinkOnTheSameConnection) {
    PulseVolume v(server.address());
    set_volume(v, 0.3);
    ASSERT_EQ(server.pactl("set-sink-volume two 80%"), 0);
    // The new default is picked up on the next read without reconnecting, because each call names
    // the default sink afresh.
    ASSERT_EQ(server.pactl("set-default-sink two"), 0);

    auto level = v.read();
    ASSERT_TRUE(level);
    EXPECT_NEAR(level->volume, 0.8f, 0.01f);
    set_volume(v, 0.55);
    EXPECT_NEAR(v.read()->volume, 0.55f, kStep);

    ASSERT_EQ(server.pactl("set-default-sink one"), 0);
    EXPECT_NEAR(v.read()->volume, 0.3f, kStep);  // the first sink was left alone
}

TEST_F(PulseVolumeTest, NoServerMeansNoDeviceAndTheServerIsFoundAgain) {
    PulseVolume v(server.address());
    set_volume(v, 0.4);
    ASSERT_TRUE(v.read());

    server.stop();
    // Whether the loss shows up in the context state or in the failed query, read gives no level.
    // A failed reconnect then starts the 2 s pause.
    EXPECT_FALSE(v.read());
    set_volume(v, 0.9);  // nothing to set, nothing thrown
    EXPECT_FALSE(v.read());

    ASSERT_TRUE(server.start());
    std::optional<VolumeLevel> back;
    // Up to 40 tries, 100 ms apart (4 s in all), which outlasts the 2 s pause before the next
    // connect attempt.
    for (int i = 0; i < 40 && !back; ++i) {
        std::this_thread::sleep_for(100ms);
        back = v.read();
    }
    EXPECT_TRUE(back) << "the connection was not made again";
}

TEST(PulseVolume, WithoutAServerThereIsNoDevice) {
    // Nothing listens at this path, so connect fails, and later calls within 2 s return at once
    // without trying again.
    PulseVolume v("unix:/nonexistent/nimbara/native");
    EXPECT_FALSE(v.read());
    set_volume(v, 0.5);
    set_mute(v, true);
    EXPECT_FALSE(v.read());
}

}  // namespace
}  // namespace nimbara
