#pragma once
// The regular-expression engine behind velmora-cli replace, in the core's
// own words: the core never includes the engine's headers. The one engine
// (PCRE2's interpreter, platform/pcre2/) is chosen when the program is
// linked. Names are matched as UTF-16.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct PatternOptions {
    bool regex = false;        // a regular expression; else literal text
    bool ignore_case = false;  // by Unicode case (Σ/σ/ς, Ä/ä, Ａ/ａ)
    bool first = false;        // only the first match; else every match
};

// One thread at a time: a run keeps its match state in it.
class Pattern {
public:
    virtual ~Pattern() = default;
    enum class Result {
        replaced,  // at least one match, replaced
        no_match,  // nothing matched: out is untouched
        limit,     // the search reached the engine's limits (steps, depth or memory)
    };
    // Every match in subject (left to right, without overlap, empty matches
    // as the engine's global substitution takes them; only the first with
    // PatternOptions::first) replaced by replacement, which is in the
    // engine's extended substitution syntax (core/replace_template.h writes
    // it). The same subject and replacement give the same result every time:
    // the limits count steps, not time.
    virtual Result replace(std::u16string_view subject, std::u16string_view replacement,
                           std::u16string& out) = 0;
    // The pattern's numbered groups (0 for literal text), and its group names.
    virtual int capture_count() const = 0;
    virtual std::vector<std::u16string> group_names() const = 0;
};

// Why a pattern does not compile: the engine's own message (ASCII) and the
// unit it stands at, counted from 0.
struct PatternError {
    std::string message;
    std::size_t offset = 0;
};

// The pattern find (a regular expression, or literal text), compiled; null
// with the error when it does not compile. Texts are valid UTF-16 (a lone
// surrogate in find does not compile); a subject may hold a lone surrogate,
// which no pattern matches but which matching passes over.
std::unique_ptr<Pattern> compile_pattern(std::u16string_view find, const PatternOptions& options,
                                         PatternError& error);

// The limits a search of one name stops at (stated in the README).
struct PatternLimits {
    unsigned match_steps;
    unsigned depth;
    unsigned heap_kib;
};
PatternLimits pattern_limits();

}  // namespace velmora
