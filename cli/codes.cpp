#include "cli/codes.h"

namespace velmora::cli {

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
        case RenameOutcome::bad_name:
            return "bad-name";
        case RenameOutcome::pattern_limit:
            return "pattern-limit";
        case RenameOutcome::failed:
            break;
    }
    return "failed";
}

RenameOutcome outcome_of_code(std::string_view code) {
    for (RenameOutcome outcome : kReasonOutcomes) {
        if (code == reason_code(outcome)) return outcome;
    }
    return RenameOutcome::failed;
}

void append_hex(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    for (unsigned char byte : bytes) {
        out[at++] = kDigits[byte >> 4];
        out[at++] = kDigits[byte & 15];
    }
}

void append_decimal(std::string& out, std::uint64_t value, int min_digits) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    for (; min_digits > count; --min_digits) out += '0';
    while (count) out += digits[--count];
}

}  // namespace velmora::cli
