#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "sys/volume.hpp"

namespace nimbara {

// A playback device in memory; `present` false stands for a machine without one.
class FakeVolume final : public Volume {
  public:
    struct Call {
        std::optional<float> volume;
        std::optional<bool> muted;
    };

    bool present = true;
    VolumeLevel level;
    std::vector<Call> calls;

    std::optional<VolumeLevel> read() override {
        std::lock_guard lock(mutex_);
        if (!present) return std::nullopt;
        return level;
    }
    void apply(std::optional<float> volume, std::optional<bool> muted) override {
        std::lock_guard lock(mutex_);
        calls.push_back({volume, muted});
        if (!present) return;
        if (volume) level.volume = *volume;
        if (muted) level.muted = *muted;
    }

    // For tests that read while another thread applies.
    std::size_t call_count() {
        std::lock_guard lock(mutex_);
        return calls.size();
    }
    void set_present(bool on) {
        std::lock_guard lock(mutex_);
        present = on;
    }

  private:
    std::mutex mutex_;
};

}  // namespace nimbara
