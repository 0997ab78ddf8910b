/*
 * Turns the page's storage requests into probe calls and short answers. bytes_to_write sizes a
 * write. room_of and room_text map the probe's error number to the word the page reads.
 * keepable_key limits the file names used for kept texts. storage_landed waits on the probe's
 * when_written and then reserves the room again, so a write on a full disk reports full whether or
 * not the files were touched.
 */
#include "shell/storage_room.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace nimbara {

std::uint64_t bytes_to_write(double chars) {
    // 256 KiB, that is 262144 bytes.
    constexpr std::uint64_t kPages = std::uint64_t{256} << 10;
    // Far past what the engine lets one origin store; a larger count is no real write.
    constexpr double kMostChars = 1e9;
    // NaN, infinity, zero and negative counts get only the page allowance.
    if (!std::isfinite(chars) || chars <= 0) return kPages;
    // Two bytes per UTF-16 unit, written twice. For example, 1000 chars gives 4000 + 262144 =
    // 266144. 1e300 is capped to 1e9, giving 4e9 + 262144, and the cap keeps the cast in range.
    return 4 * static_cast<std::uint64_t>(std::min(chars, kMostChars)) + kPages;
}

StorageRoom room_of(int error) {
    switch (error) {
        case 0:
            return StorageRoom::Ok;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return StorageRoom::Full;
        case EROFS:
        case EACCES:
        case EPERM:
            return StorageRoom::ReadOnly;
        default:
            return StorageRoom::Failed;
    }
}

std::string_view room_text(StorageRoom room) {
    switch (room) {
        case StorageRoom::Ok:
            return "ok";
        case StorageRoom::Full:
            return "full";
        case StorageRoom::ReadOnly:
            return "read-only";
        case StorageRoom::Failed:
            // Falls through to the shared return, so a value outside the four cases also reads
            // "failed".
            break;
    }
    return "failed";
}

bool keepable_key(std::string_view key) {
    // A leading dot rules out "." and ".." and hidden names. '/' is not in the allowed set, so a
    // key cannot name a subfolder.
    if (key.empty() || key.size() > 100 || key.front() == '.') return false;
    for (char c : key) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == ':' || c == '-';
        if (!plain) return false;
    }
    return true;
}

void register_storage_commands(Dispatcher& dispatcher, StorageProbe& probe) {
    dispatcher.on_task("storage_check", [&probe](const Args& args, const Reply& reply) {
        StorageRoom room = room_of(probe.reserve(bytes_to_write(args.number("chars"))));
        reply(CommandResult::success(std::string(room_text(room))));
    });
    dispatcher.on_task("storage_landed", [&probe](const Args& args, const Reply& reply) {
        // The page asks right after handing the change over: a write from this moment on holds it.
        const auto since = std::chrono::system_clock::now() - kFileClockSlack;
        const std::uint64_t bytes = bytes_to_write(args.number("chars"));
        // The reply is copied into the callback, which may run later on the probe's thread. The
        // probe is held by reference.
        probe.when_written(since, kLandingLimit, [&probe, bytes, reply](bool written) {
            // A write that failed half-way may still have touched the files: the room decides.
            StorageRoom room = room_of(probe.reserve(bytes));
            std::string answer(room_text(room));
            // "unwritten" appears only when there is room. For example, written=false with ENOSPC
            // still reads "full".
            if (room == StorageRoom::Ok && !written) answer = "unwritten";
            reply(CommandResult::success(answer));
        });
    });
    dispatcher.on_body("storage_held", [&probe](const Args&) {
        return CommandResult::success(probe.holds_records());
    });
    dispatcher.on_body("storage_reopen",
                       [&probe](const Args&) { return CommandResult::success(probe.reopen()); });
    dispatcher.on_task("storage_keep", [&probe](const Args& args, const Reply& reply) {
        const std::string& key = args.str("key");
        const std::string& text = args.str("text");
        // Only the first 100 characters of the key are echoed back.
        if (!keepable_key(key)) return reply.fail("Nama data tidak valid: " + key.substr(0, 100));
        // Checked before probe.keep, so an oversized text never reaches the probe.
        if (text.size() > kMostKeptBytes) return reply.fail("Data terlalu besar untuk disimpan");
        KeptText kept = probe.keep(key, text);
        if (kept.error != 0)
            return reply.fail(std::string("Gagal menyimpan data terpisah: ") +
                              std::strerror(kept.error));
        reply.ok(json{{"path", kept.path}, {"before", kept.before}});
    });
}

}  // namespace nimbara
