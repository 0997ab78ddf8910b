/*
 * Tests last_write and written_since on temporary folders laid out like the engine's storage, each
 * holding a file at kWal. Each test sets file times explicitly from a moment one hour before now
 * and compares the result against that moment. A missing folder answers false or nullopt.
 */
#include "shell/folder_snapshot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

const char* const kWal = "localstorage/app.localstorage-wal";

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A folder laid out as the engine's storage is, removed again at the end.
struct StorageFolder {
    fs::path dir;
    StorageFolder() {
        std::string pattern = (fs::temp_directory_path() / "nimbara-snapshot-XXXXXX").string();
        // mkdtemp rewrites the trailing X characters in place, which is why it is given
        // pattern.data().
        if (::mkdtemp(pattern.data())) dir = pattern;
        fs::create_directories(dir / "localstorage");
        write(dir / kWal, "one");
    }
    ~StorageFolder() { fs::remove_all(dir); }
    StorageFolder(const StorageFolder&) = delete;
    StorageFolder& operator=(const StorageFolder&) = delete;
};

// Three cases one millisecond apart around the moment. A file written exactly at the moment counts
// and one written a millisecond earlier does not. A fresh folder is made for each case.
TEST(WrittenSince, TellsWhetherAFileWasWrittenSinceAMoment) {
    using std::chrono::system_clock;
    const system_clock::time_point moment = system_clock::now() - std::chrono::hours(1);
    const struct {
        const char* what;
        std::chrono::milliseconds written;  // the file's time, from the moment
        bool since;
    } cases[] = {
        {"before", std::chrono::milliseconds(-1), false},
        {"at the moment", std::chrono::milliseconds(0), true},
        {"after", std::chrono::milliseconds(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StorageFolder folder;
        fs::last_write_time(folder.dir / kWal,
                            fs::file_time_type::clock::from_sys(moment + c.written));
        EXPECT_EQ(written_since(folder.dir, moment), c.since);
    }
    StorageFolder folder;
    EXPECT_FALSE(written_since(folder.dir / "absent", moment));
}

// The newest file wins whatever its depth: the deeper file, set five seconds after the moment, is
// the answer. Once both files are deleted, the remaining folders alone give nullopt.
TEST(LastWrite, IsTheNewestFileBelowTheFolder) {
    using std::chrono::system_clock;
    const system_clock::time_point moment = system_clock::now() - std::chrono::hours(1);
    StorageFolder folder;
    fs::create_directories(folder.dir / "deeper");
    write(folder.dir / "deeper" / "later", "two");
    fs::last_write_time(folder.dir / kWal, fs::file_time_type::clock::from_sys(moment));
    fs::last_write_time(folder.dir / "deeper" / "later",
                        fs::file_time_type::clock::from_sys(moment + std::chrono::seconds(5)));
    EXPECT_EQ(last_write(folder.dir), moment + std::chrono::seconds(5));
    EXPECT_EQ(last_write(folder.dir / "absent"), std::nullopt);
    fs::remove(folder.dir / kWal);
    fs::remove(folder.dir / "deeper" / "later");
    EXPECT_EQ(last_write(folder.dir), std::nullopt);  // folders alone hold no write
}

}  // namespace
}  // namespace nimbara
