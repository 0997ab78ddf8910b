#include "shell/storage_room.hpp"

#include <cerrno>
#include <cmath>

namespace nimbara {

std::uint64_t bytes_to_write(double chars) {
    constexpr std::uint64_t kPages = std::uint64_t{256} << 10;
    // Far past what the engine lets one origin store; a larger count is no real write.
    constexpr double kMostChars = 1e9;
    if (!std::isfinite(chars) || chars <= 0) return kPages;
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
            break;
    }
    return "failed";
}

void register_storage_commands(Dispatcher& dispatcher, StorageProbe& probe) {
    dispatcher.on_task("storage_check", [&probe](const Args& args, const Reply& reply) {
        StorageRoom room = room_of(probe.reserve(bytes_to_write(args.number("chars"))));
        reply(CommandResult::success(std::string(room_text(room))));
    });
}

}  // namespace nimbara
