#include "tools/clipboard_watch.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace nimbara {
namespace {

std::string as_text(const std::string& bytes) {
    return decode_utf8_lossy(std::string_view(bytes).substr(0, bytes.find('\0')));
}

}  // namespace

ClipboardHistoryFilter::ClipboardHistoryFilter(const ClipRead& at_start)
    : last_(at_start ? as_text(*at_start) : std::string()) {}

std::optional<std::string> ClipboardHistoryFilter::next(const ClipRead& read) {
    if (!read) return std::nullopt;
    std::string text = as_text(*read);
    if (text == last_) return std::nullopt;
    if (trim_unicode_space(text).empty()) return std::nullopt;
    if (text.size() > kMaxClipBytes) return std::nullopt;
    last_ = text;
    return text;
}

std::optional<ClipboardReadPacer::Clock::time_point> ClipboardReadPacer::due() const {
    if (!pending_) return std::nullopt;
    Clock::time_point settled = changed_at_ + kSettle;
    if (!last_read_) return settled;
    return std::max(settled, *last_read_ + kGap);
}

void ClipboardReadPacer::read_at(Clock::time_point now) {
    pending_ = false;
    ++tries_;
    last_read_ = now;
}

void ClipboardReadPacer::failed(Clock::time_point now) {
    if (tries_ >= kMaxTries) return;
    pending_ = true;
    last_read_ = now;
}

}  // namespace nimbara
