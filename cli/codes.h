#pragma once
// What the JSON output and the journal both write for a machine to read:
// reason codes, hexadecimal bytes and decimal numbers. Neither includes the
// other; both include this.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/rename_outcome.h"

namespace velmora::cli {

// Every outcome, each with a reason code of its own.
inline constexpr RenameOutcome kReasonOutcomes[] = {
    RenameOutcome::renamed,  RenameOutcome::exists,    RenameOutcome::no_folder,
    RenameOutcome::too_long, RenameOutcome::not_exact, RenameOutcome::gone,
    RenameOutcome::failed,   RenameOutcome::bad_name,  RenameOutcome::pattern_limit,
};
static_assert(std::size(kReasonOutcomes) == kOutcomeCount, "every outcome has its reason code");

// The reason code of an outcome: "renamed", "exists", "no-folder",
// "too-long", "not-exact", "gone", "failed", "bad-name", "pattern-limit".
// A reader of a journal older than the last two reads them as "failed".
const char* reason_code(RenameOutcome outcome);
// The outcome a reason code stands for; failed for a code not among them.
RenameOutcome outcome_of_code(std::string_view code);

// Each byte as two lower-case hexadecimal digits, added to out:
// append_hex(out, "D:") adds "443a".
void append_hex(std::string& out, std::string_view bytes);

// A number in decimal digits, at least min_digits of them (leading zeros),
// added to out: append_decimal(out, 7, 2) adds "07".
void append_decimal(std::string& out, std::uint64_t value, int min_digits = 1);

}  // namespace velmora::cli
