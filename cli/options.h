#pragma once
// The command line of velmora-cli, taken apart. Every value is a text in the
// ANSI code page, used as typed (no trimming), like the window's edit boxes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "core/rename.h"
#include "core/replace_rule.h"
#include "core/run_order.h"
#include "core/text.h"

namespace velmora::cli {

enum class Command { help, version, scan, suffix, prefix, undo, replace };

struct Options {
    Command command = Command::help;
    Text folder;           // scan, suffix, prefix: what 编辑框1 would hold
    Text journal_to_undo;  // undo: the journal to read
    Text new_journal;      // suffix, prefix: --journal, the journal to write
    Text pattern;          // empty: "*.*"
    Text tag, filter;
    bool subfolders = false;
    bool apply = false;
    bool json = false;
    bool new_journal_given = false;
    bool tag_given = false;
    // Names and paths in WTF-8, through the wide calls (scan and renames).
    bool unicode = false;
    // replace: what is found and what it becomes, and how.
    Text find, with;
    bool find_given = false;
    bool regex = false, ignore_case = false, first = false;
    Scope scope = Scope::stem;
    std::int64_t start = 1, step = 1;
    Order order = Order::natural;
    // --lang, which every command takes: the language of the output.
    std::optional<Language> language;
};

// Bad usage: what is wrong, and the argument that shows it (empty when
// there is none), which a message puts after its text.
struct UsageError {
    Message message = Message::no_command;
    Text quoted;
    std::size_t argument = 0;  // argument_not_exact: which argument, from 1
};

// The arguments after the program's name; false for bad usage. Language
// free: the caller words the error in the language it chooses.
bool parse_options(const std::vector<Text>& arguments, Options& options, UsageError& error);

// The --lang value of arguments that could not be taken apart, read as far
// as it can be: the language a bad usage message is worded in. Nothing when
// none is named.
std::optional<Language> language_of_arguments(const std::vector<Text>& arguments);

// The message of a bad usage in one line, the argument it quotes shown by
// shown_argument.
Text usage_error_text(const UsageError& error, Language language);

// An argument as a message quotes it: on one line, whatever it holds. A
// control character (a line break, an escape that would colour a console)
// is shown as \x and two hexadecimal digits.
Text shown_argument(const Text& argument);

// Every command and option name the parser takes, as typed ("scan",
// "--tag" ...): --help and the fuzz model are checked against it.
std::vector<Text> known_names();

}  // namespace velmora::cli
