// Checks the journal reader against a second, deliberately naive reading of
// the journal format: plain loops, a bitwise CRC-32, written from the format
// alone. Both must take the same entries from any bytes, stop at the same
// place (the first damaged line) and never crash.
//
// Input: byte 0 chooses how the rest is given to the reader. Bit 0: each
// line ended by "\n" gets its right CRC added, so that the fuzzer reaches the
// rules past the CRC (a fuzzer cannot forge CRCs by itself). Bit 1: a right
// header line goes first; bit 2 then picks which one (the code page's, or
// WTF-8's).
//
// Before the first input, the model is checked against journals worked out
// by hand, and against every reason code the program writes: a reason or a
// header the model has never heard of would otherwise fail CI at random, on
// the day the fuzzer happens upon it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/codes.h"
#include "cli/journal_format.h"

namespace {

using velmora::RenameOutcome;
using velmora::TextWalk;
using velmora::cli::JournalContents;
using velmora::cli::JournalEntry;

// ---- The model -------------------------------------------------------------

std::uint32_t model_crc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string model_crc_text(const std::string& body) {
    static const char digits[] = "0123456789abcdef";
    std::uint32_t crc = model_crc(body);
    std::string text;
    for (int i = 7; i >= 0; --i) text += digits[(crc >> (4 * i)) & 15];
    return text;
}

// A line's body when its CRC is right.
bool model_body(const std::string& line, std::string& body) {
    if (line.size() < 9) return false;
    std::size_t space = line.size() - 9;
    if (line[space] != ' ') return false;
    // The CRC is the last field: no space in it.
    for (std::size_t i = space + 1; i < line.size(); ++i) {
        if (line[i] == ' ') return false;
    }
    body = line.substr(0, space);
    return line.substr(space + 1) == model_crc_text(body);
}

std::vector<std::string> model_fields(const std::string& body, bool& ok) {
    std::vector<std::string> fields(1);
    for (char c : body) {
        if (c == ' ') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    ok = true;
    for (const std::string& field : fields) {
        if (field.empty()) ok = false;
    }
    return fields;
}

bool model_number(const std::string& field, std::uint64_t limit, std::uint64_t& value) {
    if (field.empty() || field.size() > 20) return false;
    // Digits only, and at most the limit: compared as decimal texts.
    for (char c : field) {
        if (c < '0' || c > '9') return false;
    }
    std::size_t first = field.find_first_not_of('0');
    std::string digits = first == std::string::npos ? "0" : field.substr(first);
    std::string most = std::to_string(limit);
    if (digits.size() > most.size() || (digits.size() == most.size() && digits > most))
        return false;
    value = std::strtoull(digits.c_str(), nullptr, 10);
    return true;
}

bool model_path(const std::string& field, std::string& path) {
    path.clear();
    if (field == "-") return true;
    if (field.size() % 2) return false;
    for (std::size_t i = 0; i < field.size(); i += 2) {
        int value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            std::string lower = "0123456789abcdef";
            std::size_t digit = lower.find(field[j]);
            if (digit == std::string::npos) return false;
            value = value * 16 + static_cast<int>(digit);
        }
        if (value == 0) return false;
        path += static_cast<char>(value);
    }
    return !path.empty();
}

RenameOutcome model_reason(const std::string& code) {
    if (code == "renamed") return RenameOutcome::renamed;
    if (code == "exists") return RenameOutcome::exists;
    if (code == "no-folder") return RenameOutcome::no_folder;
    if (code == "too-long") return RenameOutcome::too_long;
    if (code == "not-exact") return RenameOutcome::not_exact;
    if (code == "gone") return RenameOutcome::gone;
    if (code == "bad-name") return RenameOutcome::bad_name;
    if (code == "pattern-limit") return RenameOutcome::pattern_limit;
    return RenameOutcome::failed;
}

JournalContents model_read(const std::string& bytes) {
    JournalContents contents;
    std::size_t at = 0;
    for (bool header = true;; header = false) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = bytes.substr(at, end - at), body;
        if (!model_body(line, body)) break;
        if (header) {
            if (body == "velmora-journal 1") {
                contents.texts = TextWalk::code_page;
            } else if (body == "velmora-journal 2 wtf-8") {
                contents.texts = TextWalk::wtf8;
            } else {
                break;
            }
            contents.is_journal = true;
        } else {
            bool ok = false;
            std::vector<std::string> f = model_fields(body, ok);
            std::uint64_t k = 0;
            if (!ok || f.size() < 2 || !model_number(f[1], 2147483647u, k)) break;
            JournalEntry* last = contents.entries.empty() ? nullptr : &contents.entries.back();
            if (f[0] == "I" && f.size() == 7) {
                JournalEntry entry;
                entry.k = static_cast<int>(k);
                if (!model_path(f[2], entry.old_path) || !model_path(f[3], entry.new_path) ||
                    !model_number(f[4], UINT64_MAX, entry.size) ||
                    !model_number(f[5], UINT64_MAX, entry.created) ||
                    !model_number(f[6], UINT64_MAX, entry.written))
                    break;
                if (last && last->state == JournalEntry::State::intended) break;
                contents.entries.push_back(entry);
            } else if ((f[0] == "D" && f.size() == 2) || (f[0] == "F" && f.size() == 3)) {
                if (!last || last->k != static_cast<int>(k) ||
                    last->state != JournalEntry::State::intended)
                    break;
                last->state = f[0] == "D" ? JournalEntry::State::done : JournalEntry::State::failed;
                if (f[0] == "F") last->failure = model_reason(f[2]);
            } else {
                break;
            }
        }
        at = end + 1;
        ++contents.whole_lines;
    }
    if (!contents.is_journal) {
        contents.texts = TextWalk::code_page;
        contents.whole_lines = 0;
        at = 0;
    }
    contents.unread_bytes = bytes.size() - at;
    return contents;
}

// ---- The check ---------------------------------------------------------------

[[noreturn]] void differ(const char* what, const std::string& bytes) {
    std::fprintf(stderr, "journal reader and model differ: %s\ninput (%zu bytes):\n", what,
                 bytes.size());
    for (unsigned char c : bytes) std::fprintf(stderr, "%02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

bool same(const JournalEntry& a, const JournalEntry& b) {
    return a.k == b.k && a.old_path == b.old_path && a.new_path == b.new_path && a.size == b.size &&
           a.created == b.created && a.written == b.written && a.state == b.state &&
           (a.state != JournalEntry::State::failed || a.failure == b.failure);
}

void check(const std::string& bytes) {
    JournalContents read = velmora::cli::read_journal(bytes);
    JournalContents model = model_read(bytes);
    if (read.is_journal != model.is_journal) differ("is_journal", bytes);
    if (read.is_journal && read.texts != model.texts) differ("texts", bytes);
    if (read.unread_bytes != model.unread_bytes) differ("unread_bytes", bytes);
    if (read.is_journal && read.whole_lines != model.whole_lines) differ("whole_lines", bytes);
    if (read.entries.size() != model.entries.size()) differ("entry count", bytes);
    for (std::size_t i = 0; i < read.entries.size(); ++i) {
        if (!same(read.entries[i], model.entries[i])) differ("an entry", bytes);
    }
}

std::string sealed(const std::string& body) {
    return body + " " + model_crc_text(body) + "\n";
}

// A wrong model would make every finding a false alarm, and a model that
// lags behind the format a finding on somebody else's change; both are
// caught here, before the first input.
void check_model_first() {
    const std::string v1 = sealed("velmora-journal 1"), v2 = sealed("velmora-journal 2 wtf-8");
    const std::string intent = sealed("I 0 613a 623a 1 2 3");
    struct Known {
        const char* what;
        std::string bytes;
        bool is_journal;
        TextWalk texts;
        std::size_t entries, unread_bytes;
    } known[] = {
        {"a version 1 journal", v1 + intent + sealed("D 0"), true, TextWalk::code_page, 1, 0},
        {"a version 2 journal", v2 + intent + sealed("F 0 exists"), true, TextWalk::wtf8, 1, 0},
        {"a version 2 journal cut in an intent", v2 + "I 61 626 (", true, TextWalk::wtf8, 0, 10},
        {"a header of another version", sealed("velmora-journal 3") + intent, false,
         TextWalk::code_page, 0, 56},
        {"a header without its CRC", "velmora-journal 1\n", false, TextWalk::code_page, 0, 18},
    };
    for (const Known& k : known) {
        JournalContents model = model_read(k.bytes);
        if (model.is_journal != k.is_journal || model.texts != k.texts ||
            model.entries.size() != k.entries || model.unread_bytes != k.unread_bytes) {
            std::fprintf(stderr, "the model itself is wrong: %s\n", k.what);
            std::abort();
        }
    }
    for (RenameOutcome outcome : velmora::cli::kReasonOutcomes) {
        const char* code = velmora::cli::reason_code(outcome);
        if (model_reason(code) != outcome) {
            std::fprintf(stderr, "the model does not know the reason code %s\n", code);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check_model_first();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool seal_lines = data[0] & 1, add_header = data[0] & 2, wtf8 = data[0] & 4;
    std::string given(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string bytes;
    if (add_header) bytes = sealed(wtf8 ? "velmora-journal 2 wtf-8" : "velmora-journal 1");
    if (!seal_lines) {
        bytes += given;
    } else {
        std::size_t at = 0;
        for (std::size_t end; (end = given.find('\n', at)) != std::string::npos; at = end + 1) {
            bytes += sealed(given.substr(at, end - at));
        }
        bytes += given.substr(at);  // a cut last line stays as it is
    }
    check(bytes);
    return 0;
}
