#include "tools/linux/x11_clipboard_watcher.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "sys/linux/x_test_server.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_x::eventually;

// The texts emitted, from the watcher's thread.
class ClipSink final : public EventSink {
  public:
    Status emit(std::string_view name, json payload) override {
        std::lock_guard lock(m_);
        EXPECT_EQ(name, "clip://new");
        texts_.push_back(payload.get<std::string>());
        return {};
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(m_);
        return texts_;
    }

  private:
    std::mutex m_;
    std::vector<std::string> texts_;
};

// How a TestOwner hands over a text: in one piece, or in chunks of `chunk` bytes the way owners
// send big answers, stalling for good after `stall_after` chunks when that is set, or once for
// `pause` after `pause_after` chunks.
struct Handover {
    std::size_t chunk = 0;
    int stall_after = -1;
    int pause_after = -1;
    std::chrono::milliseconds pause{0};
};

// A clipboard owner of our own: it offers the given targets, or answers nothing at all. A busy one
// answers nothing until `busy` has passed since it took the clipboard, then what was asked so far.
class TestOwner {
  public:
    TestOwner(const std::string& display, std::map<std::string, std::string> offers, bool silent,
              std::chrono::milliseconds busy = 0ms, Handover handover = {})
        : offers_(std::move(offers)),
          silent_(silent),
          busy_until_(Clock::now() + busy),
          handover_(handover) {
        c_ = xcb_connect(display.c_str(), nullptr);
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c_, window_, testing_x::atom(c_, "CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(c_);
        serve_ = std::thread([this] { serve(); });
    }
    ~TestOwner() {
        stop_ = true;
        serve_.join();
        xcb_disconnect(c_);
    }

    // How many times it was asked for its list of targets: one for every read the watcher tried.
    int targets_asked() const { return targets_asked_; }
    // Chunked transfers taken to their empty last chunk.
    int transfers_ended() const { return transfers_ended_; }
    // Requests of its own the server refused (a write into a window that is gone, ...): errors
    // that end an owner such as xclip.
    int errors() const { return errors_; }

  private:
    using Clock = std::chrono::steady_clock;

    // A chunked answer under way: the next chunk goes out when the requestor deletes the last one.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::string_view rest;
        int sent = 0;
        bool done = false;
    };

    void serve() {
        while (!stop_) {
            if (Clock::now() < busy_until_) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            xcb_generic_event_t* e = testing_x::next_event(c_);
            if (!e) continue;
            std::uint8_t type = e->response_type & 0x7F;
            if (type == 0) ++errors_;
            if (type == XCB_SELECTION_REQUEST) {
                auto& r = *reinterpret_cast<xcb_selection_request_event_t*>(e);
                if (r.target == testing_x::atom(c_, "TARGETS")) ++targets_asked_;
                if (!silent_) answer(r);
            } else if (type == XCB_PROPERTY_NOTIFY && transfer_) {
                auto& n = *reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (n.window == transfer_->requestor && n.atom == transfer_->property &&
                    n.state == XCB_PROPERTY_DELETE)
                    next_chunk();
            }
            std::free(e);
        }
    }

    void next_chunk() {
        Transfer& t = *transfer_;
        if (t.done) {
            ++transfers_ended_;
            transfer_.reset();
            return;
        }
        if (t.sent == handover_.stall_after) return;
        if (t.sent == handover_.pause_after && !paused_) {
            paused_ = true;
            std::this_thread::sleep_for(handover_.pause);
        }
        std::string_view chunk = t.rest.substr(0, handover_.chunk);
        t.rest.remove_prefix(chunk.size());
        t.done = chunk.empty();
        ++t.sent;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8,
                            static_cast<std::uint32_t>(chunk.size()), chunk.data());
        xcb_flush(c_);
    }

    void answer(const xcb_selection_request_event_t& r) {
        xcb_selection_notify_event_t n{};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.time = r.time;
        n.property = XCB_NONE;
        if (r.target == testing_x::atom(c_, "TARGETS")) {
            std::vector<xcb_atom_t> list{r.target};
            for (auto& [name, bytes] : offers_) list.push_back(testing_x::atom(c_, name.c_str()));
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, XCB_ATOM_ATOM,
                                32, static_cast<std::uint32_t>(list.size()), list.data());
            n.property = r.property;
        }
        for (auto& [name, bytes] : offers_) {
            if (testing_x::atom(c_, name.c_str()) != r.target) continue;
            if (handover_.chunk > 0) {
                // Announce the size, then wait for the requestor to delete the announcement.
                std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c_, r.requestor, XCB_CW_EVENT_MASK, &events);
                auto size = static_cast<std::uint32_t>(bytes.size());
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property,
                                    testing_x::atom(c_, "INCR"), 32, 1, &size);
                transfer_ = Transfer{r.requestor, r.property, r.target, bytes};
            } else {
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                                    static_cast<std::uint32_t>(bytes.size()), bytes.data());
            }
            n.property = r.property;
        }
        xcb_send_event(c_, 0, r.requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(c_);
    }

    std::map<std::string, std::string> offers_;
    bool silent_;
    Clock::time_point busy_until_;
    Handover handover_;
    std::optional<Transfer> transfer_;
    std::atomic<int> targets_asked_{0};
    std::atomic<int> transfers_ended_{0};
    std::atomic<int> errors_{0};
    bool paused_ = false;
    xcb_connection_t* c_;
    xcb_window_t window_;
    std::thread serve_;
    std::atomic<bool> stop_{false};
};

class ClipboardWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string failure = server.start(); !failure.empty()) GTEST_SKIP() << failure;
        if (!testing_x::on_path("xclip")) GTEST_SKIP() << "xclip is not installed";
        char tmpl[] = "/tmp/nimbara-clip-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (watcher.joinable()) {
            stop = true;
            watcher.join();
        }
        if (!dir.empty()) fs::remove_all(dir);
    }

    void start_watching() {
        watcher = std::thread([this] { run_clipboard_watcher(sink, server.display(), &stop); });
    }

    // Copies like a user would, through another program; then waits past the read gap so the next
    // copy is read on its own.
    void copy(const std::string& bytes, const char* type = "UTF8_STRING") {
        fs::path file = dir / "copy";
        std::ofstream(file, std::ios::binary) << bytes;
        ASSERT_EQ(server.run(std::string("xclip -selection clipboard -t ") + type + " -i " +
                             file.string()),
                  0);
        std::this_thread::sleep_for(900ms);
    }

    std::vector<std::string> texts_once(std::size_t count) {
        eventually([&] { return sink.texts().size() >= count; }, 5s);
        return sink.texts();
    }

    testing_x::XServer server;
    fs::path dir;
    ClipSink sink;
    std::atomic<bool> stop{false};
    std::thread watcher;
};

TEST_F(ClipboardWatcherTest, EveryNewTextCopiedElsewhereIsEmittedOnce) {
    copy("there at start");
    start_watching();
    std::this_thread::sleep_for(500ms);
    copy("A");
    copy("A");                         // the same again
    copy(" \n\t ");                    // blank
    copy("\x89PNG\r\n", "image/png");  // not text
    copy(std::string(20'000, 'x'));    // too big
    copy("A");                         // still the last text
    copy("  padded  ");
    copy(std::string(19'999, 'y'));
    copy("caf\xe9 ok");  // invalid UTF-8
    copy(std::string("before\0after", 12));
    copy("caf\xe9 cr\xe8me", "STRING");  // Latin-1, offered only as such
    copy("B");
    copy("A");
    std::vector<std::string> want{"A",
                                  "  padded  ",
                                  std::string(19'999, 'y'),
                                  "caf\xef\xbf\xbd ok",
                                  "before",
                                  "caf\xc3\xa9 cr\xc3\xa8me",
                                  "B",
                                  "A"};
    EXPECT_EQ(texts_once(want.size()), want);
}

TEST_F(ClipboardWatcherTest, SilentOwnersAndSecretsAreSkipped) {
    start_watching();
    std::this_thread::sleep_for(500ms);
    {
        TestOwner silent(server.display(), {{"UTF8_STRING", "never sent"}}, true);
        std::this_thread::sleep_for(1500ms);  // the watcher gives up on it after a second
    }
    copy("after the silent one");
    {
        TestOwner manager(server.display(),
                          {{"UTF8_STRING", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}},
                          false);
        std::this_thread::sleep_for(900ms);
    }
    {
        TestOwner plain(server.display(),
                        {{"UTF8_STRING", "offered with a hint that is no secret"},
                         {"x-kde-passwordManagerHint", "other"}},
                        false);
        std::this_thread::sleep_for(900ms);
    }
    {
        TestOwner latin(server.display(), {{"STRING", "caf\xe9"}}, false);
        std::this_thread::sleep_for(900ms);
    }
    std::vector<std::string> want{"after the silent one", "offered with a hint that is no secret",
                                  "caf\xc3\xa9"};
    EXPECT_EQ(texts_once(want.size()), want);
}

// A program busy when it takes the clipboard answers after the watcher's second of waiting: the
// copy is read again one gap later, and a program that never answers is given up after three reads.
TEST_F(ClipboardWatcherTest, AFailedReadIsRetriedAndGivenUpAfterThreeTries) {
    start_watching();
    std::this_thread::sleep_for(500ms);
    {
        TestOwner late(server.display(), {{"UTF8_STRING", "answered after 1.3 s"}}, false, 1300ms);
        EXPECT_EQ(texts_once(1), std::vector<std::string>{"answered after 1.3 s"});
        std::this_thread::sleep_for(5s - 1300ms);
    }
    // Its leaving is a change of owner too: let the watcher see it before the next owner comes.
    std::this_thread::sleep_for(900ms);
    {
        TestOwner silent(server.display(), {{"UTF8_STRING", "never sent"}}, true);
        // Three reads of a second each, a gap after each failure, then long past a fourth.
        std::this_thread::sleep_for(3 * 1000ms + 3 * ClipboardReadPacer::kGap + 1500ms);
        EXPECT_EQ(silent.targets_asked(), 3);
        copy("the next copy");
    }
    EXPECT_EQ(texts_once(2), (std::vector<std::string>{"answered after 1.3 s", "the next copy"}));
}

// An owner sends a big text in chunks and serves no one else until the last one is taken: the
// watcher takes every chunk, keeps what may cross, and leaves the owner free for the next reader.
TEST_F(ClipboardWatcherTest, ChunkedAnswersAreTakenToTheEnd) {
    start_watching();
    std::this_thread::sleep_for(500ms);

    std::string big(2 << 20, 'b');  // sent in chunks by xclip
    copy(big);
    fs::path pasted = dir / "pasted";
    EXPECT_EQ(
        server.run("timeout 2 sh -c 'xclip -o -selection clipboard >" + pasted.string() + "'"), 0)
        << "the owner is still busy with the watcher";
    EXPECT_EQ(fs::exists(pasted) ? fs::file_size(pasted) : 0, big.size());

    std::string fits(15'000, 'f');
    fits += "\xC3\xA9 end";
    std::string paused(3 * 4096, 'p');
    struct Case {
        std::string text;
        Handover handover;
        int ended;
    } cases[] = {
        {fits, {4096}, 1},
        {std::string(30'000, 'x'), {4096}, 1},       // too big: taken to the end, kept nowhere
        {std::string(3 * 4096, 's'), {4096, 1}, 0},  // stalls: given up
        // Pauses past the watcher's second: given up, yet left to finish, then read again.
        {paused, {.chunk = 4096, .pause_after = 1, .pause = 1500ms}, 2},
    };
    for (const Case& c : cases) {
        // The last owner's leaving is a change too: let the watcher see it before the next comes.
        std::this_thread::sleep_for(900ms);
        TestOwner owner(server.display(), {{"UTF8_STRING", c.text}}, false, 0ms, c.handover);
        // A busy machine can deliver that leaving late, after the next owner has come, so a
        // transfer may be read a second time; what matters is that each one is taken to its end.
        if (c.ended == 0) {
            std::this_thread::sleep_for(2500ms);  // past a stall's second, with room to spare
            EXPECT_EQ(owner.transfers_ended(), 0) << c.text.size();
        } else {
            EXPECT_TRUE(eventually([&] { return owner.transfers_ended() >= c.ended; }, 10s))
                << c.text.size();
        }
        EXPECT_EQ(owner.errors(), 0) << c.text.size();
    }
    copy("after the big ones");
    std::vector<std::string> want{fits, paused, "after the big ones"};
    EXPECT_EQ(texts_once(want.size()), want);
}

}  // namespace
}  // namespace nimbara
