#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sys/volume.hpp"

namespace nimbara {

// The default sink of the PulseAudio server (or PipeWire's PulseAudio service) over one
// long-lived connection, shared by the commands and the statistics thread under one lock. Each use
// names "the default sink" afresh, so a new default is followed at once. A lost server is looked
// for again at most every 2 s; meanwhile there is no device.
class PulseVolume final : public Volume {
  public:
    // An empty server address means the usual lookup ($PULSE_SERVER, then the user's runtime
    // folder).
    explicit PulseVolume(std::string server = {});
    ~PulseVolume() override;
    PulseVolume(const PulseVolume&) = delete;
    PulseVolume& operator=(const PulseVolume&) = delete;

    std::optional<VolumeLevel> read() override;
    void apply(std::optional<float> volume, std::optional<bool> muted) override;

  private:
    struct Session;
    Session* session();  // with the lock held

    std::string server_;
    std::mutex mutex_;
    std::unique_ptr<Session> session_;
    std::chrono::steady_clock::time_point retry_after_{};
};

}  // namespace nimbara
