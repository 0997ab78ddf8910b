#pragma once

#include "core/json.hpp"

namespace nimbara {

// The command and event tables as the page's contract test reads them:
// {"commands":[{"name","module","answer","args":[{"key","type"}]}],"events":[{"name","newestWins"}]}
json contract_json();

}  // namespace nimbara
