#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/dispatcher.hpp"
#include "net/fetch_text.hpp"

namespace nimbara {

// A portrait's download stops past this many bytes.
inline constexpr std::size_t kMaxPictureBytes = std::size_t{5} * 1024 * 1024;

// The client and the time-out, as for text downloads (30 s).
using FetchPictureOptions = FetchTextOptions;

// Downloads a picture from a public https address (never this machine, redirects by the client's
// rules) and answers with a "data:" address of its bytes, or with one error text. Only a PNG,
// JPEG, GIF or WebP whose header gives a size the page may decode is answered; the type in the
// address is the one its bytes show. `done` is called once, on the HTTP client's thread or (for a
// refused address) on the caller's.
void fetch_picture(const FetchPictureOptions& options, const std::string& url,
                   std::function<void(CommandResult)> done);

// Registers fetch_picture.
void register_picture_commands(Dispatcher& dispatcher, FetchPictureOptions options = {});

}  // namespace nimbara
