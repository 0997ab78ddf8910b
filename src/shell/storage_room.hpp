#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/dispatcher.hpp"

namespace nimbara {

// Whether the page's records can reach the disk. The web engine takes each write of the page's
// storage into memory and puts it on disk later; when that fails (a full or read-only disk) the
// page is never told, so it asks the host, which knows the data folder, after each write.
enum class StorageRoom { Ok, Full, ReadOnly, Failed };

// Where a text was kept beside the data: its file, or the error number that stopped it; `before`
// when that file already held the very text.
struct KeptText {
    int error = 0;
    std::string path;
    bool before = false;
};

// The data folder's side.
class StorageProbe {
  public:
    virtual ~StorageProbe() = default;
    // Reserves `bytes` there as a write would need them and gives them back at once; 0 when it
    // could, else the error number that stopped it.
    virtual int reserve(std::uint64_t bytes) = 0;
    // Calls `done` with true once a file of the engine's storage was written at `since` or later,
    // with false once `limit` has passed without; now or later, on a thread of its own.
    virtual void when_written(std::chrono::system_clock::time_point since,
                              std::chrono::milliseconds limit, std::function<void(bool)> done) = 0;
    // Whether the engine's storage holds a database with anything in it.
    virtual bool holds_records() = 0;
    // Keeps `text` in a file of its own beside the data, named after `key`.
    virtual KeptText keep(const std::string& key, const std::string& text) = 0;
    // Ends the engine's process that keeps the page's storage, so that the engine starts it afresh
    // and it opens the storage again: one that could not open it keeps it empty for good. True
    // when there was one to end.
    virtual bool reopen() = 0;
};

// The engine puts a change on disk about half a second after it was handed over; a busy machine
// gets several times that before a write counts as not made.
inline constexpr std::chrono::milliseconds kLandingLimit{3000};
// File times come from a coarse clock, a few milliseconds behind the moment of the write.
inline constexpr std::chrono::milliseconds kFileClockSlack{20};
// The longest text kept beside the data: far past what the engine lets the page store.
inline constexpr std::size_t kMostKeptBytes = std::size_t{64} << 20;

// Whether `key` may name a kept file: the page's own storage keys, letters, digits and . _ : -.
bool keepable_key(std::string_view key);

// The room a record of `chars` UTF-16 units takes to write: the engine keeps it as UTF-16 in a
// database that writes each change twice (its log, then the database itself), plus the pages
// around it. Out-of-range counts are taken as none.
std::uint64_t bytes_to_write(double chars);

StorageRoom room_of(int error);

// The answer the page reads: "ok", "full", "read-only" or "failed".
std::string_view room_text(StorageRoom room);

// storage_check: the room for a write of `chars` characters, reserved on the task pool.
// storage_landed: whether a write of `chars` characters handed to the engine just now reached the
// disk: "ok" once the engine's files were written since and the room is there, the room's word
// when it is not, "unwritten" when there is room but nothing was written within the limit.
// storage_held: whether the engine's storage holds records, seen or not by the page.
// storage_keep: keeps a text the page cannot keep in its storage in a file beside the data.
// storage_reopen: has the engine open the page's storage afresh (the page loads again with it).
void register_storage_commands(Dispatcher& dispatcher, StorageProbe& probe);

}  // namespace nimbara
