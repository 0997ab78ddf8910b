#pragma once

// Test support: a private Xvfb at 1920 × 1080 with openbox, and a client that maps windows at exact
// rectangles. Only the display tests include it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace nimbara::testing_x {

using namespace std::chrono_literals;

inline bool on_path(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a helper that ends with this process, even when the test is killed.
inline pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int keep_fd = -1) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep_fd) ::close(fd);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

inline void end(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// Xvfb on a free display number with openbox managing it.
class XServer {
  public:
    ~XServer() {
        end(wm_);
        end(xvfb_);
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    }

    // Empty when it started; otherwise why not.
    std::string start() {
        if (!on_path("Xvfb") || !on_path("openbox")) return "Xvfb or openbox is not installed";
        int fds[2];
        if (::pipe(fds) != 0) return "no pipe";
        xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                       "-nolisten", "tcp", "-noreset"},
                      {"PATH=/usr/bin:/bin"}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char ch;
        while (::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        ::close(fds[0]);
        if (xvfb_ <= 0 || number.empty()) return "Xvfb did not start";
        display_ = ":" + number;

        std::string pattern =
            (std::filesystem::temp_directory_path() / "nimbara-x-XXXXXX").string();
        home_ = ::mkdtemp(pattern.data());
        wm_ = spawn({"openbox"},
                    {"DISPLAY=" + display_, "HOME=" + home_.string(), "PATH=/usr/bin:/bin"});
        if (wm_ <= 0) return "openbox did not start";

        // The manager is ready once it announces itself on the root window.
        xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
        bool ready = false;
        for (int i = 0; i < 100 && !ready; ++i) {
            auto* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            ready = r && xcb_get_property_value_length(r) == 4;
            std::free(r);
            if (!ready) std::this_thread::sleep_for(50ms);
        }
        xcb_disconnect(c);
        return ready ? "" : "openbox did not take the screen";
    }

    const std::string& display() const { return display_; }

    // Runs a command-line tool against this display.
    int run(const std::string& command) const {
        return std::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str());
    }

  private:
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string display_;
    std::filesystem::path home_;
};

// A client of its own that maps top-level windows where it is told.
class WindowMaker {
  public:
    explicit WindowMaker(const std::string& display) {
        c_ = xcb_connect(display.c_str(), nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~WindowMaker() { xcb_disconnect(c_); }
    WindowMaker(const WindowMaker&) = delete;
    WindowMaker& operator=(const WindowMaker&) = delete;

    enum class Kind { Plain, Decorated, Dock, Desktop };

    xcb_window_t map(int x, int y, int w, int h, Kind kind = Kind::Plain) {
        xcb_window_t win = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, root_, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // Size hints: user-given position and size, which the manager honours to the pixel.
        std::uint32_t hints[18] = {};
        hints[0] = 1 | 2 | 4 | 8;  // USPosition USSize PPosition PSize
        hints[1] = static_cast<std::uint32_t>(x);
        hints[2] = static_cast<std::uint32_t>(y);
        hints[3] = static_cast<std::uint32_t>(w);
        hints[4] = static_cast<std::uint32_t>(h);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        if (kind != Kind::Decorated) {
            std::uint32_t motif[5] = {2, 0, 0, 0, 0};  // decorations: none
            xcb_atom_t a = atom(c_, "_MOTIF_WM_HINTS");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, a, a, 32, 5, motif);
        }
        if (kind == Kind::Dock || kind == Kind::Desktop) {
            xcb_atom_t type = atom(c_, kind == Kind::Dock ? "_NET_WM_WINDOW_TYPE_DOCK"
                                                          : "_NET_WM_WINDOW_TYPE_DESKTOP");
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atom(c_, "_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
        }
        xcb_map_window(c_, win);
        xcb_flush(c_);
        return win;
    }

    void set_pid_property(xcb_window_t win, std::uint32_t pid) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atom(c_, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_flush(c_);
    }

    // Asks the manager to bring the window to the front, as a pager would.
    void activate(xcb_window_t win) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = win;
        e.type = atom(c_, "_NET_ACTIVE_WINDOW");
        e.data.data32[0] = 2;  // from a pager
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }

    void destroy(xcb_window_t win) {
        xcb_destroy_window(c_, win);
        xcb_aux_sync();
    }

  private:
    void xcb_aux_sync() {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
};

// The next event of a connection, waiting at most `limit` for one; null when none came. The caller
// frees it.
inline xcb_generic_event_t* next_event(xcb_connection_t* c,
                                       std::chrono::milliseconds limit = 20ms) {
    if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return e;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(limit.count()));
    return xcb_poll_for_event(c);
}

// Polls until the condition holds or the time is up.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 2000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

}  // namespace nimbara::testing_x
