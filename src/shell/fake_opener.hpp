/*
 * A fake Opener that records each open as "url …", "path …" or "target …" in opened. A non-empty
 * open_error fails all three kinds of open. reveal resolves the path with existing_absolute_path,
 * then records the absolute result or returns its error.
 */
#pragma once

#include <string>
#include <vector>

#include "shell/opener.hpp"

namespace nimbara {

// Records what would have been opened; reveal checks the path like a real opener does.
class FakeOpener final : public Opener {
  public:
    std::vector<std::string> opened, revealed;
    std::string open_error;

    Status open_url(std::string_view url) override { return open("url " + std::string(url)); }
    Status open_path(std::string_view path) override { return open("path " + std::string(path)); }
    Status open_target(std::string_view target) override {
        return open("target " + std::string(target));
    }
    Status reveal(std::string_view path) override {
        auto absolute = existing_absolute_path(path);
        if (!absolute) return Status::failure(absolute.error());
        revealed.push_back(absolute.value().string());
        return {};
    }

  private:
    // A failing open records nothing.
    Status open(std::string what) {
        if (!open_error.empty()) return Status::failure(open_error);
        opened.push_back(std::move(what));
        return {};
    }
};

}  // namespace nimbara
