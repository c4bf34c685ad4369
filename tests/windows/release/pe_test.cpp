// The shipped programs as a Windows loader sees them: the subsystem, the
// exploit mitigations, no debug data, and no imported function that has not
// been checked against the oldest Windows supported (allowed_imports.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Machine and subsystem values as the PE format stores them in the COFF and optional headers; the
// tests compare the parsed fields against these.
constexpr std::uint16_t kMachineX86 = 0x14c;
constexpr std::uint16_t kMachineX64 = 0x8664;
constexpr std::uint16_t kSubsystemGui = 2;
constexpr std::uint16_t kSubsystemConsole = 3;
// Bits of the optional header's DLL characteristics field, tested one at a time with a bitwise
// and.
constexpr std::uint16_t kHighEntropyVa = 0x0020;
constexpr std::uint16_t kDynamicBase = 0x0040;
constexpr std::uint16_t kNxCompat = 0x0100;
// A bit of the COFF header's characteristics field, not of the DLL characteristics, so it is
// tested against characteristics.
constexpr std::uint16_t kRelocsStripped = 0x0001;
// Indexes into the data directory array; load sets ok only when the array reaches the highest of
// these, so the tests can index it directly.
constexpr int kImportDirectory = 1;
constexpr int kRelocationDirectory = 5;
constexpr int kDebugDirectory = 6;

// The four numbers come from one 40-byte section header: address and size once loaded, offset and
// size in the file.
struct Section {
    std::string name;
    std::uint32_t virtual_address, virtual_size, raw_offset, raw_size;
};

struct DataDirectory {
    std::uint32_t rva = 0, size = 0;
};

// What the tests need of a PE file. Every read is bounds-checked: a broken
// file fails the test rather than the test program.
struct PeFile {
    std::vector<unsigned char> bytes;
    bool ok = false;
    std::uint16_t machine = 0, characteristics = 0, subsystem = 0, dll_characteristics = 0;
    std::uint32_t time_stamp = 0, symbol_table = 0, symbol_count = 0;
    bool pe32_plus = false;
    std::vector<DataDirectory> directories;
    std::vector<Section> sections;

    // A read that would run past the end of the file yields a zero value instead, e.g. a 4-byte
    // read 2 bytes before the end returns 0; the parsing and the loops that stop on zero rely on
    // this.
    template <typename T>
    T read(std::size_t offset) const {
        T value{};
        if (offset + sizeof(T) <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
    // Stops at the first zero byte or at the end of the file, so an unterminated name is cut short
    // rather than read out of bounds.
    std::string read_name(std::size_t offset) const {
        std::string name;
        while (offset < bytes.size() && bytes[offset] != 0)
            name += static_cast<char>(bytes[offset++]);
        return name;
    }
    // The file offset of a relative virtual address, or 0 when no section holds it.
    std::size_t offset_of(std::uint32_t rva) const {
        for (const Section& s : sections) {
            // The larger of the two sizes counts, so an address in the zero-filled tail of a
            // section still maps; e.g. VA 0x1000, raw offset 0x400, rva 0x1234 gives 0x634.
            if (rva >= s.virtual_address &&
                rva < s.virtual_address + std::max(s.virtual_size, s.raw_size))
                return rva - s.virtual_address + s.raw_offset;
        }
        return 0;
    }
};

PeFile load(const std::string& path) {
    PeFile pe;
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file; a missing file leaves bytes empty and fails the size check below.
    pe.bytes.assign(std::istreambuf_iterator<char>(file), {});
    // The DOS header signature, and at offset 0x3C the file offset of the PE signature checked
    // next.
    if (pe.bytes.size() < 0x40 || pe.read<std::uint16_t>(0) != 0x5A4D) return pe;
    std::size_t header = pe.read<std::uint32_t>(0x3C);
    if (pe.read<std::uint32_t>(header) != 0x00004550) return pe;
    std::size_t coff = header + 4;
    pe.machine = pe.read<std::uint16_t>(coff);
    std::uint16_t section_count = pe.read<std::uint16_t>(coff + 2);
    pe.time_stamp = pe.read<std::uint32_t>(coff + 4);
    pe.symbol_table = pe.read<std::uint32_t>(coff + 8);
    pe.symbol_count = pe.read<std::uint32_t>(coff + 12);
    std::uint16_t optional_size = pe.read<std::uint16_t>(coff + 16);
    pe.characteristics = pe.read<std::uint16_t>(coff + 18);
    std::size_t optional = coff + 20;
    std::uint16_t magic = pe.read<std::uint16_t>(optional);
    // Only the PE32 and PE32+ optional header magics are accepted; pe32_plus then picks the 8-byte
    // layout wherever widths differ.
    if (magic != 0x10b && magic != 0x20b) return pe;
    pe.pe32_plus = magic == 0x20b;
    pe.subsystem = pe.read<std::uint16_t>(optional + 68);
    pe.dll_characteristics = pe.read<std::uint16_t>(optional + 70);
    // The data directories follow the fixed part of the optional header, 96 bytes in PE32 and 112
    // in PE32+, with their count in the 4 bytes just before.
    std::size_t directories = optional + (pe.pe32_plus ? 112 : 96);
    std::uint32_t directory_count = pe.read<std::uint32_t>(directories - 4);
    // At most 16 directories are read even if the header claims more.
    for (std::uint32_t i = 0; i < directory_count && i < 16; ++i) {
        pe.directories.push_back({pe.read<std::uint32_t>(directories + 8 * i),
                                  pe.read<std::uint32_t>(directories + 8 * i + 4)});
    }
    // The section table starts right after the optional header as its own header states its size,
    // not at a fixed offset.
    std::size_t table = optional + optional_size;
    for (std::uint16_t i = 0; i < section_count; ++i) {
        std::size_t at = table + 40 * std::size_t{i};
        // A truncated section table returns early with ok still false, so the test fails in SetUp.
        if (at + 40 > pe.bytes.size()) return pe;
        std::string name(reinterpret_cast<const char*>(pe.bytes.data() + at), 8);
        // Names are 8 bytes, zero-padded only when shorter; the c_str terminator caps strlen at 8
        // for a full-length name.
        name.resize(std::strlen(name.c_str()));
        pe.sections.push_back({name, pe.read<std::uint32_t>(at + 12),
                               pe.read<std::uint32_t>(at + 8), pe.read<std::uint32_t>(at + 20),
                               pe.read<std::uint32_t>(at + 16)});
    }
    // ok is set last, so any early return above leaves it false.
    pe.ok = pe.directories.size() > kDebugDirectory;
    return pe;
}

// Every imported function as "dll function", the DLL's name in lower case;
// an import by ordinal as "dll #N".
std::set<std::string> imports_of(const PeFile& pe) {
    std::set<std::string> imports;
    // Each 20-byte import descriptor gives the lookup table at 0, the DLL name at 12 and the
    // address table at 16; an all-zero descriptor ends the list.
    std::size_t descriptor = pe.offset_of(pe.directories[kImportDirectory].rva);
    for (; descriptor != 0; descriptor += 20) {
        std::uint32_t lookup = pe.read<std::uint32_t>(descriptor);
        std::uint32_t name_rva = pe.read<std::uint32_t>(descriptor + 12);
        std::uint32_t thunks = pe.read<std::uint32_t>(descriptor + 16);
        // The end of the file reads as zero too, so a list without its closing descriptor still
        // stops here.
        if (name_rva == 0) break;
        std::string dll = pe.read_name(pe.offset_of(name_rva));
        std::transform(dll.begin(), dll.end(), dll.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // The lookup table is preferred; the address table is used only when the descriptor has
        // none.
        std::size_t entry = pe.offset_of(lookup != 0 ? lookup : thunks);
        std::size_t width = pe.pe32_plus ? 8 : 4;
        for (; entry != 0; entry += width) {
            std::uint64_t value =
                pe.pe32_plus ? pe.read<std::uint64_t>(entry) : pe.read<std::uint32_t>(entry);
            if (value == 0) break;
            // The top bit marks an import by ordinal, held in the low 16 bits; e.g. PE32 value
            // 0x80000010 becomes "dll #16".
            std::uint64_t ordinal_flag = pe.pe32_plus ? (1ull << 63) : (1ull << 31);
            if (value & ordinal_flag) {
                imports.insert(dll + " #" + std::to_string(value & 0xFFFF));
            } else {
                // Otherwise the value is the address of a hint/name entry, and the + 2 skips its
                // 2-byte hint to reach the name.
                imports.insert(dll + " " +
                               pe.read_name(pe.offset_of(static_cast<std::uint32_t>(value)) + 2));
            }
        }
    }
    return imports;
}

// The committed list: "dll function" lines; '#' starts a comment.
std::set<std::string> allowed_imports() {
    // A missing file yields an empty set, which the import test turns into a failed assertion.
    std::ifstream file(ALLOWED_IMPORTS);
    std::set<std::string> allowed;
    std::string line;
    while (std::getline(file, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string dll, function;
        // Lines with fewer than two words are skipped and words past the second ignored; entries
        // match case-sensitively, so the DLL must be written in lower case to match imports_of.
        if (words >> dll >> function) allowed.insert(dll + " " + function);
    }
    return allowed;
}

struct Program {
    const char* name;
    const char* path;
    std::uint16_t subsystem;
};
// gtest calls this to print a Program in failure messages, showing its name instead of raw bytes.
void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

const Program kPrograms[] = {
    {"velmora.exe", VELMORA_EXE, kSubsystemGui},
    {"velmora-cli.exe", VELMORA_CLI_EXE, kSubsystemConsole},
};

class ShippedProgram : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so no test reads
        // directories of a file that failed to parse.
        pe_ = load(GetParam().path);
        ASSERT_TRUE(pe_.ok) << GetParam().path << " is not a PE file this test can read";
    }
    PeFile pe_;
};

TEST_P(ShippedProgram, HasItsSubsystemAndTheBuildsMachine) {
    EXPECT_EQ(pe_.subsystem, GetParam().subsystem);
    // The program must be built for the same architecture as this test program, judged by its
    // pointer width.
    EXPECT_EQ(pe_.machine, sizeof(void*) == 8 ? kMachineX64 : kMachineX86);
    EXPECT_EQ(pe_.pe32_plus, sizeof(void*) == 8);
}

TEST_P(ShippedProgram, KeepsAslrWithARelocationSectionAndDep) {
    EXPECT_TRUE(pe_.dll_characteristics & kDynamicBase);
    EXPECT_TRUE(pe_.dll_characteristics & kNxCompat);
    if (pe_.pe32_plus) {
        // High-entropy ASLR is only required of 64-bit images, where pe32_plus is set.
        EXPECT_TRUE(pe_.dll_characteristics & kHighEntropyVa);
    }
    EXPECT_FALSE(pe_.characteristics & kRelocsStripped);
    // Both the directory entry and a section named .reloc must be present; either one alone fails.
    EXPECT_NE(pe_.directories[kRelocationDirectory].size, 0u);
    bool reloc = std::any_of(pe_.sections.begin(), pe_.sections.end(),
                             [](const Section& s) { return s.name == ".reloc"; });
    EXPECT_TRUE(reloc) << "no .reloc section";
}

TEST_P(ShippedProgram, CarriesNoDebugDataNorALinkTime) {
    for (const Section& s : pe_.sections) {
        SCOPED_TRACE(s.name);
        // Long section names ("/4") are the linker's way of naming debug sections.
        EXPECT_NE(s.name.rfind(".debug", 0), 0u);
        EXPECT_NE(s.name.rfind("/", 0), 0u);
    }
    // A COFF symbol table, a debug directory or a link time stamp all count as debug or build data
    // here.
    EXPECT_EQ(pe_.symbol_table, 0u);
    EXPECT_EQ(pe_.symbol_count, 0u);
    EXPECT_EQ(pe_.directories[kDebugDirectory].size, 0u);
    EXPECT_EQ(pe_.time_stamp, 0u) << "a link time makes every build differ";
}

TEST_P(ShippedProgram, ImportsOnlyCheckedFunctionsOfKnownSystemDlls) {
    std::set<std::string> allowed = allowed_imports();
    ASSERT_FALSE(allowed.empty()) << "cannot read " << ALLOWED_IMPORTS;
    std::set<std::string> imports = imports_of(pe_);
    // An empty set means the import directory was not found, which would otherwise pass every
    // check below.
    ASSERT_FALSE(imports.empty());
    const std::set<std::string> known_dlls = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                              "shell32.dll",  "ole32.dll",  "msvcrt.dll",
                                              "advapi32.dll"};
    for (const std::string& import : imports) {
        // Two separate checks: the DLL must be on this fixed list and the whole "dll function"
        // pair on the committed list.
        EXPECT_TRUE(known_dlls.count(import.substr(0, import.find(' '))))
            << import << ": not one of the known DLLs that Windows protects";
        EXPECT_TRUE(allowed.count(import))
            << import << " is not on the checked list (tests/windows/release/allowed_imports.txt)";
    }
}

// Test names may hold only letters, digits and underscores, so every other character is removed:
// "velmora-cli.exe" becomes "velmoracliexe".
INSTANTIATE_TEST_SUITE_P(Release, ShippedProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) {
                                                           return !std::isalnum(
                                                               static_cast<unsigned char>(c));
                                                       }),
                                        name.end());
                             return name;
                         });

}  // namespace
