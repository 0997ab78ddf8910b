#pragma once

#include <clocale>
#include <map>
#include <optional>
#include <string>

namespace nimbara::testing {

// An environment for code that takes a variable lookup instead of reading the process's own.
struct MapEnv {
    std::map<std::string, std::string> values;
    std::optional<std::string> operator()(const char* name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// The program runs in the user's locale, as GTK sets it up, and libcurl reads a host name in other
// than ASCII through it; a test of such names holds a UTF-8 locale while it runs.
class Utf8Locale {
  public:
    Utf8Locale() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

  private:
    std::string saved_;
};

}  // namespace nimbara::testing
