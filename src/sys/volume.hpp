#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/reply.hpp"

namespace nimbara {

class Dispatcher;

struct VolumeLevel {
    float volume = 0.0f;  // 0.0 (silent) to 1.0 (full), the device's own scale, not decibels
    bool muted = false;
};

// The master volume and mute switch of the default playback device, looked up anew on every use so
// a change of default device is followed at once.
class Volume {
  public:
    virtual ~Volume() = default;

    // None when there is no playback device.
    virtual std::optional<VolumeLevel> read() = 0;
    // Sets the given parts on the current default device; without a device nothing happens and a
    // failure of either part is dropped.
    virtual void apply(std::optional<float> volume, std::optional<bool> muted) = 0;
};

// What one command asks of the device; an empty part is left as it is.
struct VolumeChange {
    std::optional<float> volume;
    std::optional<bool> muted;

    // The change that applying this one and then `later` amounts to: each part set by `later`
    // replaces this one's.
    void then(const VolumeChange& later);
    friend bool operator==(const VolumeChange&, const VolumeChange&) = default;
};

// set_volume: the level clamped to 0..1, and unmuted when the value is above 0 (a value of 0 or
// below leaves the switch). set_mute: the switch alone.
VolumeChange volume_change(double value);
VolumeChange mute_change(bool muted);

// The two commands' effect: neither reports a failure; the outcome shows in the next statistics.
void set_volume(Volume& volume, double value);
void set_mute(Volume& volume, bool muted);

// Applies the commands' changes on a thread of its own: a sound server that does not answer holds
// that thread, never the event loop. Changes that arrive while one is being applied are merged and
// applied once, which leaves the device as applying each in turn would; every call is answered null
// once its change has been applied.
class VolumeWriter {
  public:
    explicit VolumeWriter(Volume& volume);
    // Applies what is still waiting, then stops.
    ~VolumeWriter();
    VolumeWriter(const VolumeWriter&) = delete;
    VolumeWriter& operator=(const VolumeWriter&) = delete;

    // Never waits for the device.
    void submit(const VolumeChange& change, Reply reply);

  private:
    void run();

    Volume& volume_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<VolumeChange> waiting_;
    std::vector<Reply> answers_;  // of the calls merged into `waiting_`
    bool stopping_ = false;
    std::thread thread_;
};

// set_volume and set_mute, answered from a writer of their own once the device has been set.
void register_sys_commands(Dispatcher& dispatcher, Volume& volume);

}  // namespace nimbara
