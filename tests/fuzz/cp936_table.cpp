// Code page 936 as the system converts it (MultiByteToWideChar), for the
// fuzz target, which runs on the host and compares the program's two modes
// on texts of the code page. Built for Windows, run under Wine:
//   cp936_table write FILE   writes the table (tests/fuzz/cp936.txt)
//   cp936_table check FILE   exit status 0 when FILE is what the system gives
// Format: comment lines begin with #; then one line a lead byte 81..FE: the
// lead byte, then for each trail byte 40..FE but 7F, the UTF-16 unit the
// pair converts to, or 0000 when the pair is no character.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string table() {
    std::string out =
        "# Code page 936 as MultiByteToWideChar gives it (under Wine), from cp936_table.\n"
        "# One line a lead byte: the lead byte, then the UTF-16 unit of each trail\n"
        "# byte 40..FE but 7F, in order; 0000 where the pair is no character.\n";
    char cell[8];
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        std::snprintf(cell, sizeof cell, "%02X", lead);
        out += cell;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            wchar_t unit[2] = {0, 0};
            int count = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, unit, 2);
            std::snprintf(cell, sizeof cell, " %04X", count == 1 ? unsigned(unit[0]) : 0u);
            out += cell;
        }
        out += '\n';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
        std::fprintf(stderr, "usage: cp936_table write|check FILE\n");
        return 2;
    }
    std::string expected = table();
    if (std::strcmp(argv[1], "write") == 0) {
        std::ofstream(argv[2], std::ios::binary) << expected;
        return 0;
    }
    std::ifstream file(argv[2], std::ios::binary);
    std::stringstream committed;
    committed << file.rdbuf();
    if (committed.str() == expected) return 0;
    std::fprintf(stderr, "%s is not what MultiByteToWideChar gives for code page 936\n", argv[2]);
    return 1;
}
