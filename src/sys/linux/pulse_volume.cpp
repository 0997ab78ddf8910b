/*
 * Reads and sets the default sink over a blocking PulseAudio connection. A Session owns a private
 * main loop and context. run_until turns the asynchronous API into waits bounded by a deadline.
 * finish waits on operations and marks the session broken on a time-out or a lost context.
 * session() drops a broken session and connects again, but after a failed connect it waits out
 * kRetryPause first. read and apply each look up the default sink by name under the mutex before
 * doing anything else.
 */
#include "sys/linux/pulse_volume.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>

namespace nimbara {
namespace {

using Clock = std::chrono::steady_clock;
// Every call runs on the caller's thread, one of them the event loop: a stuck server must not
// freeze the island for long.
constexpr auto kTimeout = std::chrono::milliseconds(500);
constexpr auto kConnectTimeout = std::chrono::seconds(1);
// After a failed connect, no new attempt is made for this long, so a missing server costs at most
// one connect wait every 2 s.
constexpr auto kRetryPause = std::chrono::seconds(2);
// The server resolves this name to its current default on every query, so no sink index is kept
// between calls.
constexpr const char* kDefaultSink = "@DEFAULT_SINK@";

struct SinkQuery {
    bool found = false;
    std::uint32_t index = 0;
    pa_cvolume volume{};
    bool muted = false;
};

// Called once for each matching sink and once more with eol set. Only a call that carries info
// fills the query, so found stays false when the name resolves to nothing.
void on_sink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    if (eol != 0 || !info) return;  // the end of the list, or no such sink
    auto* q = static_cast<SinkQuery*>(data);
    q->found = true;
    q->index = info->index;
    q->volume = info->volume;
    q->muted = info->mute != 0;
}

}  // namespace

struct PulseVolume::Session {
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool broken = false;

    // The context is disconnected and released before its loop is freed. The same path cleans up
    // whatever a failed connect managed to create.
    ~Session() {
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_mainloop_free(loop);
    }

    pa_context_state_t state() const { return pa_context_get_state(context); }

    // Runs the loop until `done` holds or the time is up; false on time-out or a failed loop.
    template <typename Done>
    bool run_until(Done done, Clock::duration timeout) {
        auto deadline = Clock::now() + timeout;
        while (!done()) {
            auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            // The prepare time-out is the time left in microseconds, so one poll never waits past
            // the deadline. Here that is at most one second, which fits in an int.
            if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 ||
                pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                return false;
        }
        return true;
    }

    bool connect(const std::string& server) {
        loop = pa_mainloop_new();
        if (!loop) return false;
        context = pa_context_new(pa_mainloop_get_api(loop), "Nimbara");
        if (!context) return false;
        // Never start a sound server of our own: no server means no playback device.
        if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        bool settled = run_until(
            [this] {
                pa_context_state_t s = state();
                // Stops on READY or on any failed or terminated state, so a refused connection
                // returns at once instead of waiting out the full second.
                return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
            },
            kConnectTimeout);
        return settled && state() == PA_CONTEXT_READY;
    }

    // Waits for the operations to finish; a time-out cancels them and marks the session broken.
    bool finish(std::initializer_list<pa_operation*> ops) {
        bool ok = true;
        for (pa_operation* op : ops) {
            if (!op) {
                ok = false;
                continue;
            }
            bool done = run_until(
                [op, this] {
                    return pa_operation_get_state(op) != PA_OPERATION_RUNNING ||
                           state() != PA_CONTEXT_READY;
                },
                kTimeout);
            // The state is checked again because the wait can end on a lost context while the
            // operation is still running.
            if (!done || pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
                pa_operation_cancel(op);
                broken = true;
                ok = false;
            }
            pa_operation_unref(op);
        }
        if (state() != PA_CONTEXT_READY) broken = true;
        return ok && !broken;
    }

    SinkQuery default_sink() {
        SinkQuery q;
        // The result of finish is ignored here; on failure q.found simply stays false.
        finish({pa_context_get_sink_info_by_name(context, kDefaultSink, on_sink, &q)});
        return q;
    }
};

PulseVolume::PulseVolume(std::string server) : server_(std::move(server)) {}
PulseVolume::~PulseVolume() = default;

PulseVolume::Session* PulseVolume::session() {
    // A session that timed out, or whose context has left READY, is dropped here so a new
    // connection can be tried.
    if (session_ && (session_->broken || session_->state() != PA_CONTEXT_READY)) session_.reset();
    if (session_) return session_.get();
    auto now = Clock::now();
    if (now < retry_after_) return nullptr;
    auto fresh = std::make_unique<Session>();
    if (!fresh->connect(server_)) {
        retry_after_ = now + kRetryPause;
        return nullptr;
    }
    session_ = std::move(fresh);
    return session_.get();
}

std::optional<VolumeLevel> PulseVolume::read() {
    std::lock_guard lock(mutex_);
    Session* s = session();
    if (!s) return std::nullopt;
    SinkQuery q = s->default_sink();
    if (!q.found) return std::nullopt;
    // Above 100 % a sink amplifies; the scale here stops at full.
    double level = static_cast<double>(pa_cvolume_max(&q.volume)) / PA_VOLUME_NORM;
    return VolumeLevel{static_cast<float>(std::clamp(level, 0.0, 1.0)), q.muted};
}

void PulseVolume::apply(std::optional<float> volume, std::optional<bool> muted) {
    std::lock_guard lock(mutex_);
    Session* s = session();
    if (!s) return;
    SinkQuery q = s->default_sink();
    if (!q.found) return;

    pa_operation* set_level = nullptr;
    pa_operation* set_mute = nullptr;
    // An invalid channel volume from the query leaves the level unchanged, while a mute request is
    // still sent.
    if (volume && pa_cvolume_valid(&q.volume)) {
        double v = std::clamp(static_cast<double>(*volume), 0.0, 1.0);
        pa_cvolume target = q.volume;
        // Keeps the balance between channels; the loudest one gets the new level.
        pa_cvolume_scale(&target, static_cast<pa_volume_t>(std::lround(v * PA_VOLUME_NORM)));
        set_level =
            pa_context_set_sink_volume_by_index(s->context, q.index, &target, nullptr, nullptr);
    }
    if (muted)
        set_mute = pa_context_set_sink_mute_by_index(s->context, q.index, *muted ? 1 : 0, nullptr,
                                                     nullptr);
    // Both requests are sent before either is waited on, and each wait has its own 500 ms limit.
    if (set_level) s->finish({set_level});
    if (set_mute) s->finish({set_mute});
}

}  // namespace nimbara
