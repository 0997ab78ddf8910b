/*
 * A unique folder under the system temporary directory, into which tests write files by relative
 * path; the whole tree is removed with the object.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace nimbara {

// A throw-away folder tree for the readers, removed with the object.
class TempTree {
  public:
    TempTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "nimbara-sys-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer with a unique suffix and creates the folder.
        root_ = ::mkdtemp(pattern.data());
    }
    ~TempTree() {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return root_; }

    void write(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // Truncation lets a test rewrite a file between reads, as the counter updates do.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }
    void write_all(const std::vector<std::pair<std::string, std::string>>& files) const {
        for (const auto& [path, content] : files) write(path, content);
    }
    void mkdir(const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
    }

  private:
    std::filesystem::path root_;
};

}  // namespace nimbara
