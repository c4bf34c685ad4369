#pragma once
// The replacement template of velmora-cli replace, taken apart once before
// any file is listed, and written out for each file in the syntax of the
// regular-expression engine's extended substitution, with the file's number
// in it. One grammar, with or without --regex:
//   $$              a dollar sign
//   $N, ${N}        numbered group N (every digit after $ belongs to N);
//                   $0 the whole match
//   ${name}         a named group
//   \U ... \E       upper case; \L ... \E lower case
//   \u, \l          the next character only, upper or lower case
//   {n}             the file's number; {n:W} padded with zeros to at least
//                   W digits, W one digit from 1 to 9
//   {{              a literal {
// Every other character, and every other brace, stands for itself. Refused:
// a $ followed by anything else or by nothing; a backslash before anything
// but U, L, E, u, l, or at the end; {n: followed by anything but a digit 1-9
// and }; in literal mode any group but $0. Which groups a pattern has is
// checked apart (check_groups), once it is compiled.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TemplatePart {
    enum class Kind {
        text,         // text: literal units
        group,        // group: a numbered group (0: the whole match; one above
                      // 65535, more than a pattern can have, is kept as 65536)
        named_group,  // text: the group's name
        upper,        // \U
        lower,        // \L
        end_case,     // \E
        upper_next,   // \u
        lower_next,   // \l
        number,       // width: at least this many digits (0: as many as it has)
    };
    Kind kind = Kind::text;
    std::u16string text;
    int group = 0;
    int width = 0;
    std::size_t offset = 0;  // where it begins in the template, in units from 0
};

struct ReplaceTemplate {
    std::vector<TemplatePart> parts;
    // Whether any part is the file's number: a template without one gives
    // every file the same replacement.
    bool has_number() const;
};

// Why a template is refused, and at which unit it stands (counted from 0).
struct TemplateError {
    enum class Kind {
        dollar,            // $ followed by something else, or by nothing
        group_in_literal,  // a group other than $0 without --regex
        backslash,         // \ followed by something else, or by nothing
        number,            // {n: not followed by a digit 1-9 and }
        group_missing,     // check_groups: a numbered group the pattern lacks
        name_missing,      // check_groups: a named group the pattern lacks
        not_text,          // the template is no valid text (a lone surrogate)
    };
    Kind kind = Kind::dollar;
    std::size_t offset = 0;
};

// Takes a template apart; false with the first refusal, the one that begins
// first (a lone surrogate included).
//   parse_template(u"IMG_{n:3}_$1", true, t, e) gives the parts
//   text "IMG_", number (width 3), text "_", group 1.
bool parse_template(std::u16string_view text, bool regex, ReplaceTemplate& result,
                    TemplateError& error);

// Whether every group the template names is one the pattern has: numbered
// groups up to capture_count, and named groups among names. False with the
// first that is not (the offset is that of its $).
bool check_groups(const ReplaceTemplate& parsed, int capture_count,
                  const std::vector<std::u16string>& names, TemplateError& error);

// The file's number as written: a leading '-' when negative, then at least
// width digits (zeros in front): append_number(out, -5, 2) adds u"-05".
void append_number(std::u16string& out, std::int64_t number, int width);

// The template in the engine's extended substitution syntax, with number
// written in for {n}: literal '$' and '\' escaped, groups as ${N} and
// ${name}, case escapes as they are. Replaces what out held.
void engine_replacement(const ReplaceTemplate& parsed, std::int64_t number, std::u16string& out);

}  // namespace velmora
