#pragma once

#include <cstdint>
#include <string_view>

#include "core/dispatcher.hpp"

namespace nimbara {

// Whether the page's records can reach the disk. The web engine takes each write of the page's
// storage into memory and puts it on disk later; when that fails (a full or read-only disk) the
// page is never told, so it asks the host, which knows the data folder, after each write.
enum class StorageRoom { Ok, Full, ReadOnly, Failed };

// The data folder's side: reserves `bytes` there as a write would need them and gives them back
// at once; 0 when it could, else the error number that stopped it.
class StorageProbe {
  public:
    virtual ~StorageProbe() = default;
    virtual int reserve(std::uint64_t bytes) = 0;
};

// The room a record of `chars` UTF-16 units takes to write: the engine keeps it as UTF-16 in a
// database that writes each change twice (its log, then the database itself), plus the pages
// around it. Out-of-range counts are taken as none.
std::uint64_t bytes_to_write(double chars);

StorageRoom room_of(int error);

// The answer the page reads: "ok", "full", "read-only" or "failed".
std::string_view room_text(StorageRoom room);

// storage_check: the room for a write of `chars` characters, reserved on the task pool.
void register_storage_commands(Dispatcher& dispatcher, StorageProbe& probe);

}  // namespace nimbara
