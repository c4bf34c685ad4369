/*
 * Builds and reads the journal's lines: fields separated by single spaces, each line sealed with
 * the CRC-32 of its body as eight lower-case hexadecimal digits and a newline. The append
 * functions add one sealed line to a caller's buffer, and the others return it as a fresh string.
 * read_journal checks the header, then walks line by line, verifying each seal with open_line,
 * decoding fields with unhex and number, and stopping at the first line that is cut, damaged or
 * out of order. The header alone decides whether the paths are code-page bytes or WTF-8.
 */
#include "cli/journal_format.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>

#include "cli/codes.h"

namespace velmora::cli {
namespace {

constexpr std::string_view kHeader = "velmora-journal 1";
constexpr std::string_view kWtf8Header = "velmora-journal 2 wtf-8";

// The CRC-32 of zip and PNG, four bytes at a step from four tables (a run
// seals a line for every file, and an undo checks them all).
std::uint32_t crc32(std::string_view bytes) {
    using Table = std::array<std::uint32_t, 256>;
    // Built once, on the first call. Table 0 is the byte-at-a-time table; table k gives the effect
    // of a byte followed by k more bytes, which lets the main loop fold four bytes in one step.
    static const auto tables = [] {
        std::array<Table, 4> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
            // constant is applied without a branch.
            for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[0][n] = c;
        }
        for (std::size_t k = 1; k < 4; ++k) {
            for (std::size_t n = 0; n < 256; ++n)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        }
        return t;
    }();
    // Starting from all ones and complementing at the end gives 0 for empty input.
    std::uint32_t crc = 0xFFFFFFFFu;
    std::size_t i = 0;
    // Ten bytes, for example, take two four-byte steps here and two single steps in the loop
    // below.
    for (; i + 4 <= bytes.size(); i += 4) {
        // The four bytes in their order, the first lowest.
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b)
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        crc ^= word;
        // The first byte has three more after it, so it goes through tables[3]; the last goes
        // through tables[0].
        crc = tables[3][crc & 0xFF] ^ tables[2][(crc >> 8) & 0xFF] ^ tables[1][(crc >> 16) & 0xFF] ^
              tables[0][crc >> 24];
    }
    for (; i < bytes.size(); ++i)
        crc = tables[0][(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

const char kDigits[] = "0123456789abcdef";

// A path's field: its bytes in hexadecimal; "-" for the empty path, which
// still leaves a field.
void append_hex_field(std::string& line, const Text& bytes) {
    if (bytes.empty()) {
        line += '-';
        return;
    }
    append_hex(line, bytes);
}

bool unhex(std::string_view field, Text& bytes) {
    bytes.clear();
    // The empty path, written as "-".
    if (field == "-") return true;
    // An empty field or an odd count of digits is damage, not a path.
    if (field.empty() || field.size() % 2) return false;
    bytes.reserve(field.size() / 2);
    for (std::size_t i = 0; i < field.size(); i += 2) {
        int value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            char c = field[j];
            // Only lower-case digits are accepted, so "4A" fails while "4a" gives one byte.
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        // A "00" pair refuses the whole field.
        if (value == 0) return false;  // paths hold no NUL
        bytes += static_cast<char>(value);
    }
    return true;
}

// The line from start on, sealed with its CRC and ended.
void seal(std::string& line, std::size_t start) {
    // The CRC covers only the bytes from start, so a line appended to a shared buffer is sealed
    // alone, not together with the lines before it.
    std::uint32_t crc = crc32(std::string_view(line).substr(start));
    line += ' ';
    // Most significant digit first: a CRC of 0x1A2B3C4D is written as "1a2b3c4d".
    for (int shift = 28; shift >= 0; shift -= 4) line += kDigits[(crc >> shift) & 15];
    line += '\n';
}

std::string sealed(std::string line) {
    seal(line, 0);
    return line;
}

bool number(std::string_view field, std::uint64_t& value) {
    // The largest 64-bit value has 20 digits; leading zeros are accepted.
    if (field.empty() || field.size() > 20) return false;
    std::uint64_t result = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // result * 10 + digit would pass UINT64_MAX exactly when result exceeds (UINT64_MAX -
        // digit) / 10, so "18446744073709551616" is refused.
        if (result > (UINT64_MAX - digit) / 10) return false;  // past 64 bits
        result = result * 10 + digit;
    }
    value = result;
    return true;
}

// One line's fields, once its CRC is right; they point into the line.
bool open_line(std::string_view line, std::vector<std::string_view>& fields) {
    std::size_t space = line.rfind(' ');
    // The last space must be followed by exactly eight characters, the seal.
    if (space == std::string_view::npos || line.size() - space != 9) return false;
    std::string_view body = line.substr(0, space);
    std::uint32_t crc = crc32(body);
    for (std::size_t i = 0; i < 8; ++i) {
        // A seal written in upper case fails here.
        if (line[space + 1 + i] != kDigits[(crc >> (28 - 4 * i)) & 15]) return false;
    }
    // Fields are separated by one space each; an empty field is damage.
    fields.clear();
    std::size_t start = 0;
    // The end of the body acts as a final separator, so a leading, trailing or doubled space gives
    // an empty field and refuses the line.
    for (std::size_t at = 0; at <= body.size(); ++at) {
        if (at < body.size() && body[at] != ' ') continue;
        if (at == start) return false;
        fields.push_back(body.substr(start, at - start));
        start = at + 1;
    }
    return true;
}

}  // namespace

std::string journal_header(TextWalk texts) {
    return sealed(std::string(texts == TextWalk::wtf8 ? kWtf8Header : kHeader));
}

void append_intent_line(std::string& out, int k, const Text& old_path, const Text& new_path,
                        const DirectoryEntry& identity) {
    // Where this line begins in out, so that only it is sealed.
    std::size_t start = out.size();
    out += "I ";
    append_decimal(out, static_cast<std::uint64_t>(k));
    out += ' ';
    append_hex_field(out, old_path);
    out += ' ';
    append_hex_field(out, new_path);
    // In the order read_journal reads them back: size, created, written.
    for (std::uint64_t value : {identity.size, identity.created, identity.written}) {
        out += ' ';
        append_decimal(out, value);
    }
    seal(out, start);
}

std::string intent_line(int k, const Text& old_path, const Text& new_path,
                        const DirectoryEntry& identity) {
    std::string line;
    append_intent_line(line, k, old_path, new_path, identity);
    return line;
}

void append_outcome_line(std::string& out, int k, RenameOutcome outcome) {
    std::size_t start = out.size();
    // A rename that was done takes no reason; every other outcome writes its reason code.
    out += outcome == RenameOutcome::renamed ? "D " : "F ";
    append_decimal(out, static_cast<std::uint64_t>(k));
    if (outcome != RenameOutcome::renamed) {
        out += ' ';
        out += reason_code(outcome);
    }
    seal(out, start);
}

std::string outcome_line(int k, RenameOutcome outcome) {
    std::string line;
    append_outcome_line(line, k, outcome);
    return line;
}

JournalContents read_journal(const std::string& bytes) {
    JournalContents contents;
    std::size_t at = 0;
    std::vector<std::string_view> fields;
    // A line without its newline is never taken, so a cut last line is counted as unread.
    auto whole_line = [&](std::string_view& line) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return false;
        line = std::string_view(bytes).substr(at, end - at);
        return true;
    };
    std::string_view line;
    std::string_view header;
    // The header is compared without its nine seal characters; a first line that fails leaves it
    // empty, matching neither header.
    if (whole_line(line) && open_line(line, fields)) header = line.substr(0, line.size() - 9);
    if (header != kHeader && header != kWtf8Header) {
        // Nothing is read: is_journal stays false.
        contents.unread_bytes = bytes.size();
        return contents;
    }
    if (header == kWtf8Header) contents.texts = TextWalk::wtf8;
    contents.is_journal = true;
    // Past the header and its newline.
    at += line.size() + 1;
    contents.whole_lines = 1;
    while (at < bytes.size()) {
        if (!whole_line(line) || !open_line(line, fields)) break;
        std::uint64_t k = 0;
        // A file's number is an int in a run: a larger one is no run's.
        if (fields.size() < 2 || !number(fields[1], k) || k > INT_MAX) break;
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
            // An outcome must follow the intent with the same k; a second outcome for one rename
            // stops the reading.
            if (!last || last->k != static_cast<int>(k) ||
                last->state != JournalEntry::State::intended)
                break;
            if (fields[0] == "D") {
                last->state = JournalEntry::State::done;
            } else {
                last->state = JournalEntry::State::failed;
                last->failure = outcome_of_code(fields[2]);
            }
        } else {
            // An unknown tag or a wrong field count stops the reading like damage does.
            break;
        }
        at += line.size() + 1;
        ++contents.whole_lines;
    }
    // From the start of the first rejected line to the end: 0 when every line was read.
    contents.unread_bytes = bytes.size() - at;
    return contents;
}

}  // namespace velmora::cli
