#pragma once

#include <optional>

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

// The two commands' effect: neither reports a failure; the outcome shows in the next statistics.
void set_volume(Volume& volume, double value);
void set_mute(Volume& volume, bool muted);

// set_volume and set_mute.
void register_sys_commands(Dispatcher& dispatcher, Volume& volume);

}  // namespace nimbara
