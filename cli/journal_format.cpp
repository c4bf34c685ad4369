#include "cli/journal_format.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace velmora::cli {
namespace {

constexpr char kHeader[] = "velmora-journal 1";

// The CRC-32 of zip and PNG, a byte at a time from a table.
std::uint32_t crc32(const std::string& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// A path's field: its bytes in hexadecimal; "-" for the empty path, which
// still leaves a field.
std::string hex_field(const Text& bytes) {
    return bytes.empty() ? "-" : hex_of(bytes);
}

bool unhex(const std::string& field, Text& bytes) {
    bytes.clear();
    if (field == "-") return true;
    if (field.empty() || field.size() % 2) return false;
    for (std::size_t i = 0; i < field.size(); i += 2) {
        int value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            char c = field[j];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        if (value == 0) return false;  // paths hold no NUL
        bytes += static_cast<char>(value);
    }
    return true;
}

std::string sealed(const std::string& line) {
    char crc[16];
    std::snprintf(crc, sizeof crc, " %08x\n", static_cast<unsigned>(crc32(line)));
    return line + crc;
}

bool number(const std::string& field, std::uint64_t& value) {
    if (field.empty() || field.size() > 20) return false;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
    }
    value = std::strtoull(field.c_str(), nullptr, 10);
    return true;
}

// One line's fields, once its CRC is right.
bool open_line(const std::string& line, std::vector<std::string>& fields) {
    std::size_t space = line.rfind(' ');
    if (space == std::string::npos || line.size() - space != 9) return false;
    std::string body = line.substr(0, space);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(crc32(body)));
    if (line.compare(space + 1, 8, expected) != 0) return false;
    // Fields are separated by one space each; an empty field is damage.
    fields.clear();
    std::size_t start = 0;
    for (std::size_t at = 0; at <= body.size(); ++at) {
        if (at < body.size() && body[at] != ' ') continue;
        if (at == start) return false;
        fields.push_back(body.substr(start, at - start));
        start = at + 1;
    }
    return true;
}

}  // namespace

std::string hex_of(const Text& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

const char* reason_code(RenameOutcome outcome) {
    switch (outcome) {
        case RenameOutcome::renamed:
            return "renamed";
        case RenameOutcome::exists:
            return "exists";
        case RenameOutcome::no_folder:
            return "no-folder";
        case RenameOutcome::too_long:
            return "too-long";
        case RenameOutcome::not_exact:
            return "not-exact";
        case RenameOutcome::gone:
            return "gone";
        case RenameOutcome::failed:
            break;
    }
    return "failed";
}

std::string journal_header() {
    return sealed(kHeader);
}

std::string intent_line(int k, const Text& old_path, const Text& new_path,
                        const DirectoryEntry& identity) {
    return sealed("I " + std::to_string(k) + " " + hex_field(old_path) + " " + hex_field(new_path) +
                  " " + std::to_string(identity.size) + " " + std::to_string(identity.created) +
                  " " + std::to_string(identity.written));
}

std::string outcome_line(int k, RenameOutcome outcome) {
    if (outcome == RenameOutcome::renamed) return sealed("D " + std::to_string(k));
    return sealed("F " + std::to_string(k) + " " + reason_code(outcome));
}

JournalContents read_journal(const std::string& bytes) {
    JournalContents contents;
    std::size_t at = 0;
    std::vector<std::string> fields;
    auto whole_line = [&](std::string& line) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return false;
        line = bytes.substr(at, end - at);
        return true;
    };
    std::string line;
    if (!whole_line(line) || !open_line(line, fields) ||
        line.substr(0, line.size() - 9) != kHeader) {
        contents.unread_bytes = bytes.size();
        return contents;
    }
    contents.is_journal = true;
    at += line.size() + 1;
    contents.whole_lines = 1;
    while (at < bytes.size()) {
        if (!whole_line(line) || !open_line(line, fields)) break;
        std::uint64_t k = 0;
        if (fields.size() < 2 || !number(fields[1], k)) break;
        JournalEntry* last = contents.entries.empty() ? nullptr : &contents.entries.back();
        if (fields[0] == "I" && fields.size() == 7) {
            JournalEntry entry;
            entry.k = static_cast<int>(k);
            if (!unhex(fields[2], entry.old_path) || !unhex(fields[3], entry.new_path) ||
                !number(fields[4], entry.size) || !number(fields[5], entry.created) ||
                !number(fields[6], entry.written))
                break;
            // An intent follows the outcome of the one before, or nothing.
            if (last && last->state == JournalEntry::State::intended) break;
            contents.entries.push_back(entry);
        } else if ((fields[0] == "D" && fields.size() == 2) ||
                   (fields[0] == "F" && fields.size() == 3)) {
            if (!last || last->k != static_cast<int>(k) ||
                last->state != JournalEntry::State::intended)
                break;
            last->state =
                fields[0] == "D" ? JournalEntry::State::done : JournalEntry::State::failed;
        } else {
            break;
        }
        at += line.size() + 1;
        ++contents.whole_lines;
    }
    contents.unread_bytes = bytes.size() - at;
    return contents;
}

}  // namespace velmora::cli
