#include "shell/linux/process_supervisor.hpp"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/fail_fast.hpp"
#include "core/supervision.hpp"
#include "shell/debug_log.hpp"

namespace nimbara {
namespace {

// Tells the program started by the parent that it is the program, by the parent's process id.
constexpr const char* kWatchedBy = "NIMBARA_WATCHED_BY";

// Passed on to the program. SIGQUIT (a terminal's Ctrl-\) ends the program at once, as before it
// had a parent; left to the parent alone it would leave the program running without one.
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A terminal's job control: the parent stays in the terminal's foreground group, where Ctrl-Z
// reaches it, and passes the stop (SIGTSTP) and the `fg` or `bg` after it (SIGCONT) on.
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};

bool is_quit(int sig) {
    for (int quit : kQuitSignals)
        if (sig == quit) return true;
    return false;
}

// The parent takes every signal it cares about by sigwaitinfo on its main thread; an ignored signal
// (a command started with & from a script ignores SIGINT) would be dropped before it could be
// waited for, so each one gets a handler. SIGTSTP ignored at the launch stays ignored: such a
// launch is not to be stopped.
struct SavedSignals {
    struct sigaction actions[std::size(kQuitSignals) + std::size(kJobSignals) + 1];
    sigset_t mask;
};

// The handler runs only on another thread: the web engine's allocator starts one as its library
// loads, before main could block anything, and a signal that comes while the main thread is not
// waiting lands there. It is handed on to the main thread, which has it blocked until it waits.
void to_main_thread(int sig) {
    const int saved = errno;
    syscall(SYS_tgkill, getpid(), getpid(), sig);
    errno = saved;
}

bool ignored_at_launch(int sig) {
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

template <typename Each>
void each_watched(Each&& each) {
    for (int sig : kQuitSignals) each(sig);
    for (int sig : kJobSignals) each(sig);
    each(SIGCHLD);
}

sigset_t watched_set() {
    // Read once, before the parent's own handlers are in place.
    static const bool tstp_ignored = ignored_at_launch(SIGTSTP);
    sigset_t set;
    sigemptyset(&set);
    each_watched([&](int sig) {
        if (sig != SIGTSTP || !tstp_ignored) sigaddset(&set, sig);
    });
    return set;
}

SavedSignals watch_signals() {
    SavedSignals saved{};
    sigset_t set = watched_set();
    sigprocmask(SIG_BLOCK, &set, &saved.mask);
    struct sigaction action = {};
    action.sa_handler = to_main_thread;
    sigemptyset(&action.sa_mask);
    std::size_t i = 0;
    each_watched([&](int sig) {
        sigaction(sig, sigismember(&set, sig) ? &action : nullptr, &saved.actions[i++]);
    });
    return saved;
}

// The program starts with the signals as the launch had them.
void give_back(const SavedSignals& saved) {
    std::size_t i = 0;
    each_watched([&](int sig) { sigaction(sig, &saved.actions[i++], nullptr); });
    sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

void say(const std::string& line) {
    write_stderr_line("nimbara: " + line);
    debug_log("supervisor: " + line);
}

// Ends the parent by a quit signal, as a program that did not handle it would, but without a core
// of its own: SIGQUIT's core is the program's, and the parent's would replace it in the same
// working folder.
[[noreturn]] void end_by(int sig) {
    const rlimit no_core = {.rlim_cur = 0, .rlim_max = 0};
    setrlimit(RLIMIT_CORE, &no_core);
    prctl(PR_SET_DUMPABLE, 0);
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
    std::_Exit(128 + sig);
}

// Ends the parent as the program ended: its exit code, or the same quit signal. A fault is told
// by the shell's code for it, without the parent's own core dump.
[[noreturn]] void end_like(int status) {
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        if (is_quit(sig)) end_by(sig);
        std::_Exit(128 + sig);
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

Supervision::EndKind end_kind(int status) {
    if (!WIFSIGNALED(status) || WTERMSIG(status) == SIGABRT) return Supervision::EndKind::Exited;
    if (is_quit(WTERMSIG(status))) return Supervision::EndKind::QuitSignal;
    return Supervision::EndKind::Fault;
}

std::string ended_by(int status) {
    int sig = WTERMSIG(status);
    return "the program ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
}

timespec as_timespec(std::chrono::milliseconds ms) {
    return {.tv_sec = static_cast<time_t>(ms.count() / 1000),
            .tv_nsec = static_cast<long>(ms.count() % 1000) * 1'000'000};
}

// Stops the parent as a terminal's Ctrl-Z stops a program, so the shell sees its job stopped;
// returns once it is continued. SIGTSTP is watched, so it takes its default for the moment.
void stop_as_a_job() {
    struct sigaction stop = {};
    struct sigaction watched = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &watched);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, SIGTSTP);
    kill(getpid(), SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    sigprocmask(SIG_BLOCK, &one, nullptr);
    sigaction(SIGTSTP, &watched, nullptr);
}

// Takes the program's changes of state: true once it has ended, with its status. Stopped as by
// Ctrl-Z (the parent passed SIGTSTP on, or someone sent it the program), its helpers stop with it,
// as a terminal stops a whole job, and so does the parent; `fg` then continues the parent and,
// through it, the program's group. A stop by any other signal (a debugger, SIGSTOP) is the
// program's alone.
bool program_ended(pid_t program, int& status) {
    for (;;) {
        int now = 0;
        if (waitpid(program, &now, WNOHANG | WUNTRACED) != program) return false;
        if (!WIFSTOPPED(now)) {
            status = now;
            return true;
        }
        if (WSTOPSIG(now) == SIGTSTP) {
            kill(-program, SIGTSTP);
            stop_as_a_job();
        }
    }
}

// Waits out the back-off: 0, or the quit signal that came meanwhile. With no program to pass it
// to, Ctrl-Z stops the parent alone.
int wait_before_restart(Supervision& watch, std::chrono::milliseconds wait) {
    const sigset_t set = watched_set();
    const auto until = Supervision::Clock::now() + wait;
    for (auto now = Supervision::Clock::now(); now < until; now = Supervision::Clock::now()) {
        timespec left =
            as_timespec(std::chrono::duration_cast<std::chrono::milliseconds>(until - now));
        int sig = sigtimedwait(&set, nullptr, &left);
        if (sig == SIGTSTP) stop_as_a_job();
        if (is_quit(sig)) {
            watch.stop_asked();
            return sig;
        }
    }
    return 0;
}

}  // namespace

void run_supervised(char** argv) {
    // The program, started by its parent: it runs as itself. A name left in the environment by
    // anything else does not turn the parent off.
    if (const char* by = std::getenv(kWatchedBy)) {
        const bool ours = std::to_string(getppid()) == by;
        unsetenv(kWatchedBy);
        if (ours) return;
    }
    const SavedSignals saved = watch_signals();
    const sigset_t set = watched_set();
    // Made before any fork: the child only calls what is safe in a copy of a process whose other
    // threads (the web engine's allocator starts one as its library loads) did not come along.
    std::vector<std::string> entries{std::string(kWatchedBy) + "=" + std::to_string(getpid())};
    for (char** e = environ; *e; ++e) entries.emplace_back(*e);
    std::vector<char*> envp;
    envp.reserve(entries.size() + 1);
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // By its path, so the program goes by its own name (a start through /proc/self/exe would be
    // called "exe"); a file replaced since the launch is the one started.
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    Supervision watch;
    for (;;) {
        pid_t program = fork();
        if (program < 0) {
            // Without a parent the program still runs; it only loses its restarts.
            give_back(saved);
            return;
        }
        if (program == 0) {
            // A group of its own, which the web engine's helpers join: a signal sent to the
            // launch's group reaches only the parent, which passes it on to the program alone.
            // The program starts afresh from its file; should that fail, it runs on in this copy.
            // That group is never the terminal's foreground group, where a Ctrl-C would reach the
            // helpers too: the program's writes to the terminal go through rather than stop it
            // under `stty tostop`, as they would in the launch's group.
            setpgid(0, 0);
            give_back(saved);
            std::signal(SIGTTOU, SIG_IGN);
            if (!self.empty()) execve(self.c_str(), argv, envp.data());
            return;
        }
        setpgid(program, program);
        int status = 0;
        for (;;) {
            siginfo_t info{};
            int sig = sigwaitinfo(&set, &info);
            if (sig == SIGCHLD) {
                if (program_ended(program, status)) break;
            } else if (sig == SIGTSTP) {
                kill(-program, SIGTSTP);
            } else if (sig == SIGCONT) {
                kill(-program, SIGCONT);
            } else if (sig > 0) {
                watch.stop_asked();
                kill(program, sig);
            }
        }
        Supervision::Decision decision = watch.ended(end_kind(status), Supervision::Clock::now());
        if (!decision.restart) {
            if (end_kind(status) == Supervision::EndKind::Fault && !watch.stopping())
                say(ended_by(status) + " again too soon after " + std::to_string(watch.in_a_row()) +
                    " restarts in a row; not started again");
            end_like(status);
        }
        say(ended_by(status) + "; starting it again in " + std::to_string(decision.wait.count()) +
            " ms (restart " + std::to_string(watch.in_a_row()) + " in a row)");
        if (int sig = wait_before_restart(watch, decision.wait)) end_by(sig);
        watch.restarted(Supervision::Clock::now());
    }
}

}  // namespace nimbara
