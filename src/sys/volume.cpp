/*
 * Turns the set_volume and set_mute arguments into VolumeChange values and applies them. A change
 * is applied either directly or through a VolumeWriter. The writer's one thread takes the merged
 * waiting change, applies it outside the lock and then answers every call merged into it.
 */
#include "sys/volume.hpp"

#include <algorithm>

#include "core/dispatcher.hpp"

namespace nimbara {

void VolumeChange::then(const VolumeChange& later) {
    if (later.volume) volume = later.volume;
    if (later.muted) muted = later.muted;
}

VolumeChange volume_change(double value) {
    float level = static_cast<float>(value);
    // Raising the level means the user wants to hear it; lowering to silence keeps the switch as
    // is.
    std::optional<bool> unmute = level > 0.0f ? std::optional<bool>(false) : std::nullopt;
    return {std::clamp(level, 0.0f, 1.0f), unmute};
}

VolumeChange mute_change(bool muted) {
    return {std::nullopt, muted};
}

void set_volume(Volume& volume, double value) {
    VolumeChange c = volume_change(value);
    volume.apply(c.volume, c.muted);
}

void set_mute(Volume& volume, bool muted) {
    VolumeChange c = mute_change(muted);
    volume.apply(c.volume, c.muted);
}

// thread_ is declared last, so it starts only after the mutex, condition variable and queues are
// built.
VolumeWriter::VolumeWriter(Volume& volume) : volume_(volume), thread_([this] { run(); }) {}

VolumeWriter::~VolumeWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so run cannot miss it between its check and its wait.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void VolumeWriter::submit(const VolumeChange& change, Reply reply) {
    {
        std::lock_guard lock(mutex_);
        if (waiting_)
            waiting_->then(change);
        else
            waiting_ = change;
        answers_.push_back(std::move(reply));
    }
    wake_.notify_all();
}

void VolumeWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        // Returns only when nothing waits, so a change submitted before destruction is still
        // applied.
        if (!waiting_) return;
        VolumeChange change = *waiting_;
        waiting_.reset();
        std::vector<Reply> answers;
        answers.swap(answers_);
        // The lock is dropped while the device works, so submit never waits on it; answers go out
        // in submit order.
        lock.unlock();
        volume_.apply(change.volume, change.muted);
        for (const Reply& answer : answers) answer.ok();
        lock.lock();
    }
}

void register_sys_commands(Dispatcher& dispatcher, Volume& volume) {
    auto writer = std::make_shared<VolumeWriter>(volume);
    dispatcher.on_task("set_volume", [writer](const Args& args, const Reply& reply) {
        writer->submit(volume_change(args.number("value")), reply);
    });
    dispatcher.on_task("set_mute", [writer](const Args& args, const Reply& reply) {
        writer->submit(mute_change(args.boolean("muted")), reply);
    });
}

}  // namespace nimbara
