// Writes the command and event tables as JSON for the page's contract test: run by the build.
#include <cstdio>
#include <fstream>

#include "core/contract_json.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_command_table OUTPUT.json\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << nimbara::contract_json().dump(2) << '\n';
    return out.good() ? 0 : 1;
}
