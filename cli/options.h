#pragma once
// The command line of velmora-cli, taken apart. Every value is a text in the
// ANSI code page, used as typed (no trimming), like the window's edit boxes.
#include <string>
#include <vector>

#include "core/rename.h"
#include "core/text.h"

namespace velmora::cli {

enum class Command { help, version, scan, suffix, prefix, undo };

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
};

// The arguments after the program's name. False with a one-line message
// (in the code page) for bad usage.
bool parse_options(const std::vector<Text>& arguments, Options& options, Text& error);
// The same with the argument a message quotes apart (empty when it quotes
// none), for a caller that converts the two differently; error then ends
// where the argument would follow.
bool parse_options(const std::vector<Text>& arguments, Options& options, Text& error, Text& quoted);

// An argument as a message quotes it: on one line, whatever it holds. A
// control character (a line break, an escape that would colour a console)
// is shown as \x and two hexadecimal digits.
Text shown_argument(const Text& argument);

// Every command and option name the parser takes, as typed ("scan",
// "--tag" ...): --help and the fuzz model are checked against it.
std::vector<Text> known_names();

// The usage text of --help.
Text usage_text();

}  // namespace velmora::cli
