/*
 * Drives deck_run through the registered dispatcher command against recording fakes, checking that
 * each kind causes only its own effect, that service errors come back verbatim and stop the press,
 * and that a missing value fails before deck_run. Further tests run send_key_combo with a logging
 * injector, and run ThreadKeySender with a gated injector to show that presses are answered before
 * keys go out and that injections never overlap.
 */
#include "tools/deck.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "shell/fake_opener.hpp"
#include "shell/test_support.hpp"
#include "tools/fake_tools.hpp"
#include "tools/key_sender.hpp"

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using key_input::KeyCombo;

// Each case builds fresh fakes wired into a new dispatcher, so effects from one press never carry
// into the next.
struct DeckWorld {
    FakeOpener opener;
    FakeLauncher launcher;
    FakeClipboardWriter clipboard;
    FakeKeySender keys;
    DeckServices services{opener, launcher, clipboard, keys};
    CommandHarness h;
    DeckWorld() { register_tools_commands(h.dispatcher, services); }
    CommandResult run(const char* kind, const char* value) {
        return h.call("deck_run", {{"kind", kind}, {"value", value}});
    }
    // Everything the press set off, in one list.
    std::vector<std::string> effects() const {
        // Opener entries come first, then launches, clipboard writes and key combos, so a paste
        // lists its clipboard write before its "keys 17 86".
        std::vector<std::string> out = opener.opened;
        for (const auto& s : launcher.started) out.push_back("cmd " + s);
        for (const auto& s : clipboard.written) out.push_back("clipboard " + s);
        for (const auto& c : keys.sent) {
            std::string line = "keys";
            // Modifiers, then the main key, as decimal codes: win+shift+s becomes "keys 91 16 83".
            for (auto code : c.modifiers) line.append(" ").append(std::to_string(code));
            out.push_back(line.append(" ").append(std::to_string(c.key)));
        }
        return out;
    }
};

struct DeckCase {
    const char* kind;
    const char* value;
    const char* error;  // empty for success
    std::vector<std::string> effects;
};

TEST(DeckRun, EachKindDoesOnlyWhatItsValueSays) {
    const DeckCase cases[] = {
        {"open", "/home/u/report.pdf", "", {"target /home/u/report.pdf"}},
        {"open", "ftp://x", "", {"target ftp://x"}},
        {"open", "HTTPS://x", "", {"target HTTPS://x"}},
        {"url", "https://example.com/?q=$(id)", "", {"target https://example.com/?q=$(id)"}},
        {"url", "http://", "", {"target http://"}},
        {"url", "ftp://x", "hanya http/https", {}},
        {"url", "HTTPS://x", "hanya http/https", {}},
        {"url", "/etc/passwd", "hanya http/https", {}},
        {"cmd", "echo \"a b\" '$HOME'; -x", "", {"cmd echo \"a b\" '$HOME'; -x"}},
        {"keys", "win+shift+s", "", {"keys 91 16 83"}},
        {"keys", "ctrl+nope", "tombol tidak dikenal: nope", {}},
        {"keys", "ctrl", "kombinasi belum berisi tombol utama", {}},
        {"paste", "h\u00e9llo \U0001F642", "", {"clipboard h\u00e9llo \U0001F642", "keys 17 86"}},
        {"Keys", "a", "jenis aksi tidak dikenal", {}},
        {"KEYS", "a", "jenis aksi tidak dikenal", {}},
        {"", "a", "jenis aksi tidak dikenal", {}},
        {"open ", "a", "jenis aksi tidak dikenal", {}},
    };
    for (const DeckCase& c : cases) {
        DeckWorld w;
        auto r = w.run(c.kind, c.value);
        // An empty expected error means the press must succeed, and a successful answer must also
        // carry a null value.
        EXPECT_EQ(r.ok, !*c.error) << c.kind << " " << c.value << ": " << r.error;
        EXPECT_EQ(r.error, c.error) << c.kind << " " << c.value;
        if (r.ok) {
            EXPECT_TRUE(r.value.is_null());
        }
        EXPECT_EQ(w.effects(), c.effects) << c.kind << " " << c.value;
    }
}

TEST(DeckRun, PlatformFailuresAreAnsweredInTheirOwnWordsAndStopThePress) {
    // One world serves all four presses, and each fake fails before it records anything, so only
    // the error texts are compared.
    DeckWorld w;
    w.opener.open_error = "No application is registered as handling this file";
    w.launcher.error = "Failed to execute child process \"/bin/sh\"";
    w.clipboard.error = "cannot take the clipboard";
    EXPECT_EQ(w.run("open", "x.odd").error, w.opener.open_error);
    EXPECT_EQ(w.run("url", "https://a").error, w.opener.open_error);
    EXPECT_EQ(w.run("cmd", "true").error, w.launcher.error);
    EXPECT_EQ(w.run("paste", "secret").error, w.clipboard.error);
    EXPECT_TRUE(w.keys.sent.empty()) << "a failed clipboard write must not press ctrl+v";
}

TEST(DeckRun, AMissingValueIsTheBridgesErrorWhateverTheKind) {
    DeckWorld w;
    for (const char* kind : {"open", "bogus"}) {
        // Without a value the call fails on reading the argument, so even an unknown kind never
        // reaches deck_run's own message; the error need only mention value.
        auto r = w.h.call("deck_run", {{"kind", kind}});
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.error, "jenis aksi tidak dikenal");
        EXPECT_NE(r.error.find("value"), std::string::npos) << r.error;
    }
    EXPECT_FALSE(w.h.call("deck_run", {{"kind", "cmd"}, {"value", nullptr}}).ok);
    EXPECT_TRUE(w.effects().empty());
}

struct SendCase {
    const char* combo;
    WindowHandle last_window;
    std::vector<std::string> steps;
};

TEST(SendKeyCombo, RefocusesFirstExceptForMediaKeysOrWithoutAWindow) {
    // Zero means no window to return to. Expected steps are activate, the 160 ms wait, then one
    // inject whose events are marked v for down and ^ for up; media keys and window 0 go straight
    // to inject.
    const SendCase cases[] = {
        {"ctrl+v", 42, {"activate 42", "sleep 160", "inject 17v 86v 86^ 17^"}},
        {"ctrl+v", 0, {"inject 17v 86v 86^ 17^"}},
        {"playpause", 42, {"inject 179v 179^"}},
        {"mute", 42, {"inject 173v 173^"}},
        {"f5", 7, {"activate 7", "sleep 160", "inject 116v 116^"}},
    };
    for (const SendCase& c : cases) {
        std::vector<std::string> steps;
        FakeKeyInjector injector(steps);
        // The sleep callback only logs, so the test takes no real time and sees the wait in order
        // with the other steps.
        send_key_combo(key_input::parse_key_combo(c.combo).value(), injector, c.last_window,
                       [&](std::chrono::milliseconds ms) {
                           steps.push_back("sleep " + std::to_string(ms.count()));
                       });
        EXPECT_EQ(steps, c.steps) << c.combo;
    }
}

// An injector that holds each injection until released, to see what happens meanwhile.
class GatedInjector final : public KeyInjector {
  public:
    // This state is shared between the test thread and the sending threads; log and open are
    // touched only while holding m.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::vector<std::string> log;
    };
    explicit GatedInjector(Gate& gate) : gate_(gate) {}
    void activate(WindowHandle) override {}
    void inject(const std::vector<key_input::KeyEvent>& events) override {
        std::unique_lock lock(gate_.m);
        // The middle event always carries the main key, because the modifiers wrap it
        // symmetrically: ctrl+a gives four events, and index 2 holds 65.
        gate_.log.push_back("begin " + std::to_string(events[events.size() / 2].key));
        gate_.cv.notify_all();
        // Every injection blocks here until the test opens the gate; the wait releases m, so
        // another thread could log its begin meanwhile.
        gate_.cv.wait(lock, [&] { return gate_.open; });
        lock.unlock();
        std::this_thread::sleep_for(20ms);  // a second injection would show up in between
        lock.lock();
        gate_.log.push_back("end " + std::to_string(events[events.size() / 2].key));
        gate_.cv.notify_all();
    }

  private:
    Gate& gate_;
};

TEST(ThreadKeySender, AnswersBeforeSendingAndNeverInterleavesTwoPresses) {
    GatedInjector::Gate gate;
    // This stays 0, so neither thread refocuses and both go straight to the injecting lock.
    std::atomic<WindowHandle> last{0};
    ThreadKeySender sender([&] { return std::make_unique<GatedInjector>(gate); }, last,
                           [](std::chrono::milliseconds) {});
    FakeOpener opener;
    FakeLauncher launcher;
    FakeClipboardWriter clipboard;
    DeckServices services{opener, launcher, clipboard, sender};

    // Both calls return success before any keys are sent, because each press only spawns a thread.
    EXPECT_TRUE(deck_run(services, "keys", "ctrl+a").ok);
    EXPECT_TRUE(deck_run(services, "paste", "x").ok);
    std::unique_lock lock(gate.m);
    // Both presses are answered; only one injection has begun and none has ended.
    ASSERT_TRUE(gate.cv.wait_for(lock, 5s, [&] { return !gate.log.empty(); }));
    // This gives the second thread time to log its begin, which the static mutex in send_key_combo
    // must hold back.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(gate.log.size(), 1u);
    gate.open = true;
    gate.cv.notify_all();
    ASSERT_TRUE(gate.cv.wait_for(lock, 5s, [&] { return gate.log.size() == 4; }));
    // Each end names the same key as the begin before it, so the two presses ran one after the
    // other, in either order.
    EXPECT_EQ(gate.log[0].substr(6), gate.log[1].substr(4));
    EXPECT_EQ(gate.log[2].substr(6), gate.log[3].substr(4));
    EXPECT_NE(gate.log[0], gate.log[2]);
}

}  // namespace
}  // namespace nimbara
