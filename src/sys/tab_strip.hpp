#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace nimbara {

class Dispatcher;

// Where the foreground browser's tab strip lies, as fractions of the primary monitor's width.
struct TabStrip {
    double left = 0.0;
    double right = 0.0;
    bool known = false;
};

// Written by the tab probe, copied by the statistics sampler. The lock is held only to copy.
class TabStripCell {
  public:
    TabStrip read() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void write(const TabStrip& value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }
    void clear() { write(TabStrip{}); }

  private:
    mutable std::mutex mutex_;
    TabStrip value_;
};

// The lower-case executable names whose windows the tab probe measures.
class ProbeApps {
  public:
    std::vector<std::string> read() const {
        std::lock_guard lock(mutex_);
        return apps_;
    }
    void replace(std::vector<std::string> apps) {
        std::lock_guard lock(mutex_);
        apps_.swap(apps);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> apps_;
};

// Lower-cases every entry; duplicates and empty entries stay.
void set_probe_apps(ProbeApps& apps, const std::vector<std::string>& names);

// set_probe_apps.
void register_probe_apps_command(Dispatcher& dispatcher, ProbeApps& apps);

}  // namespace nimbara
