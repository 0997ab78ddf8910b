#include "tools/linux/x11_key_injector.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <mutex>
#include <thread>

#include "sys/linux/x_test_server.hpp"

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using testing_x::eventually;

constexpr std::uint32_t kShiftL = 0xffe1, kControlL = 0xffe3, kSuperL = 0xffeb, kF13 = 0xffca,
                        kAudioPlay = 0x1008ff14;

// A window of its own that logs focus and every key it gets, the key by the keysym the server's
// map gives it at that moment ("s+" pressed, "s-" released). It can also grab a key on the root
// window, as a desktop's media-key handler does.
class KeyLog {
  public:
    explicit KeyLog(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        window_ = xcb_generate_id(c_);
        std::uint32_t mask =
            XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 100, 100, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        reader_ = std::thread([this] { read(); });
    }
    ~KeyLog() {
        stop_ = true;
        reader_.join();
        xcb_disconnect(c_);
    }

    xcb_window_t window() const { return window_; }

    void grab_on_root(xcb_keycode_t key) {
        xcb_grab_key(c_, 1, root_, XCB_MOD_MASK_ANY, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_flush(c_);
    }

    std::vector<std::string> lines() {
        std::lock_guard lock(m_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(m_);
        lines_.clear();
    }

  private:
    void read() {
        while (!stop_) {
            xcb_generic_event_t* e = testing_x::next_event(c_);
            if (!e) continue;
            std::string line;
            std::uint8_t type = e->response_type & 0x7F;
            if (type == XCB_FOCUS_IN) {
                auto* f = reinterpret_cast<xcb_focus_in_event_t*>(e);
                if (f->event == window_ && f->detail != XCB_NOTIFY_DETAIL_POINTER) line = "focus";
            } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                line = (k->event == root_ ? "root " : "") + name(symbol(k->detail)) +
                       (type == XCB_KEY_PRESS ? "+" : "-");
            }
            std::free(e);
            if (line.empty()) continue;
            std::lock_guard lock(m_);
            lines_.push_back(line);
        }
    }

    std::uint32_t symbol(xcb_keycode_t key) {
        auto* r = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, key, 1), nullptr);
        std::uint32_t sym = r ? xcb_get_keyboard_mapping_keysyms(r)[0] : 0;
        std::free(r);
        return sym;
    }

    static std::string name(std::uint32_t sym) {
        switch (sym) {
            case kShiftL:
                return "Shift_L";
            case kControlL:
                return "Control_L";
            case kSuperL:
                return "Super_L";
            case kF13:
                return "F13";
            case kAudioPlay:
                return "XF86AudioPlay";
            default:
                if (sym >= 0x20 && sym < 0x7f) return std::string(1, static_cast<char>(sym));
                return "0x" + std::to_string(sym);
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_, window_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<std::string> lines_;
};

// Where in the server's map a keysym sits now; 0 when nowhere.
xcb_keycode_t keycode_of(const std::string& display, std::uint32_t sym) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto* r = xcb_get_keyboard_mapping_reply(
        c,
        xcb_get_keyboard_mapping(
            c, setup->min_keycode,
            static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    xcb_keycode_t found = 0;
    for (int i = 0; r && !found && i < xcb_get_keyboard_mapping_keysyms_length(r); ++i)
        if (xcb_get_keyboard_mapping_keysyms(r)[i] == sym)
            found = static_cast<xcb_keycode_t>(setup->min_keycode + i / r->keysyms_per_keycode);
    std::free(r);
    xcb_disconnect(c);
    return found;
}

xcb_window_t focused(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t w = r ? r->focus : XCB_NONE;
    std::free(r);
    xcb_disconnect(c);
    return w;
}

class X11KeyInjectorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new testing_x::XServer;
        failure = server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!failure.empty()) GTEST_SKIP() << failure;
        log = std::make_unique<KeyLog>(server->display());
        other = std::make_unique<testing_x::WindowMaker>(server->display());
        // Another window is in front, as the island is after a click on it.
        front = other->map(600, 400, 300, 200);
        ASSERT_TRUE(eventually(
            [&] {
                other->activate(front);  // again until the manager has taken the window in
                return focused(server->display()) == front;
            },
            3s));
        log->clear();
    }

    void send(const char* combo, WindowHandle last) {
        X11KeyInjector injector(server->display());
        ASSERT_TRUE(injector.usable());
        send_key_combo(key_input::parse_key_combo(combo).value(), injector, last,
                       [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); });
    }

    // The lines once `count` of them arrived. A focus change from before the test may still be
    // on its way when the log is cleared, so repeated "focus" lines count as one.
    std::vector<std::string> lines(std::size_t count, bool with_focus = true) {
        auto read = [&] {
            std::vector<std::string> out;
            for (const std::string& l : log->lines()) {
                bool repeat = !out.empty() && out.back() == "focus";
                if (l == "focus" && (!with_focus || repeat)) continue;
                out.push_back(l);
            }
            return out;
        };
        eventually([&] { return read().size() >= count; }, 3s);
        return read();
    }

    // Only the key lines.
    std::vector<std::string> keys(std::size_t count) { return lines(count, false); }

    static inline testing_x::XServer* server = nullptr;
    static inline std::string failure;
    std::unique_ptr<KeyLog> log;
    std::unique_ptr<testing_x::WindowMaker> other;
    xcb_window_t front = XCB_NONE;
};

TEST_F(X11KeyInjectorTest, BringsThePreviousWindowBackThenTypesTheWholeCombination) {
    send("win+shift+s", log->window());
    EXPECT_EQ(lines(7), (std::vector<std::string>{"focus", "Super_L+", "Shift_L+", "s+", "s-",
                                                  "Shift_L-", "Super_L-"}));
}

TEST_F(X11KeyInjectorTest, AKeyMissingFromTheMapIsBoundForOneSendOnly) {
    xcb_keycode_t before = keycode_of(server->display(), kF13);
    ASSERT_EQ(before, 0) << "Xvfb's map has no F13, so the send must bind it";
    send("f13", log->window());
    EXPECT_EQ(lines(3), (std::vector<std::string>{"focus", "F13+", "F13-"}));
    EXPECT_EQ(keycode_of(server->display(), kF13), before) << "the map is put back";
}

TEST_F(X11KeyInjectorTest, MediaKeysGoToTheDesktopsGrabWithoutMovingFocus) {
    xcb_keycode_t play = keycode_of(server->display(), kAudioPlay);
    if (play == 0) GTEST_SKIP() << "this server's map has no XF86AudioPlay";
    log->grab_on_root(play);
    send("playpause", log->window());
    EXPECT_EQ(lines(2), (std::vector<std::string>{"root XF86AudioPlay+", "root XF86AudioPlay-"}));
    EXPECT_EQ(focused(server->display()), front);
}

TEST_F(X11KeyInjectorTest, AClosedPreviousWindowIsHarmless) {
    xcb_window_t gone = other->map(50, 50, 100, 100);
    other->destroy(gone);
    ASSERT_TRUE(eventually(
        [&] {
            other->activate(log->window());
            return focused(server->display()) == log->window();
        },
        3s));
    log->clear();
    send("ctrl+a", gone);
    EXPECT_EQ(keys(4), (std::vector<std::string>{"Control_L+", "a+", "a-", "Control_L-"}));
}

TEST_F(X11KeyInjectorTest, TwoPastesAtOnceStayTwoWholeCombinations) {
    auto paste = [&] { send("ctrl+v", log->window()); };
    std::thread first(paste), second(paste);
    first.join();
    second.join();
    EXPECT_EQ(keys(8), (std::vector<std::string>{"Control_L+", "v+", "v-", "Control_L-",
                                                 "Control_L+", "v+", "v-", "Control_L-"}));
}

}  // namespace
}  // namespace nimbara
