/*
 * Fills 16 bytes from getrandom and returns them Z85-encoded; the retry loop handles signal
 * interruptions and short reads.
 */
#include "core/bridge_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "core/fail_fast.hpp"
#include "core/z85.hpp"

namespace nimbara {

std::string make_bridge_key() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked, so each pass continues at `filled`.
    while (filled < bytes.size()) {
        ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail_fast("the system random generator failed");
        }
        filled += static_cast<std::size_t>(n);
    }
    // 16 bytes is a multiple of four, so Z85 produces 20 characters.
    return *z85_encode(bytes);
}

}  // namespace nimbara
