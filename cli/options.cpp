#include "cli/options.h"

#include <set>
#include <string_view>

#include "cli/codes.h"

namespace velmora::cli {
namespace {

struct CommandName {
    const char* name;
    Command command;
};
constexpr CommandName kCommands[] = {
    {"scan", Command::scan},         {"suffix", Command::suffix},   {"prefix", Command::prefix},
    {"undo", Command::undo},         {"--help", Command::help},     {"-h", Command::help},
    {"--version", Command::version}, {"replace", Command::replace},
};

bool renames(Command command) {
    return command == Command::suffix || command == Command::prefix;
}

// The commands an option goes with, as a set of bits.
using Commands = unsigned;
constexpr Commands bit(Command command) {
    return 1u << static_cast<unsigned>(command);
}
constexpr Commands kRenames = bit(Command::suffix) | bit(Command::prefix);
constexpr Commands kReplace = bit(Command::replace);
// The commands that rename listed files.
constexpr Commands kRuns = kRenames | kReplace;
constexpr Commands kScanAndRuns = bit(Command::scan) | kRuns;
constexpr Commands kEvery =
    kScanAndRuns | bit(Command::undo) | bit(Command::help) | bit(Command::version);

// Every option: its name, the commands that take it, and the field it sets.
// A value option (value set) takes the next argument into that field, and
// sets given, if any, to tell an empty value from none; a switch sets flag.
struct OptionRow {
    const char* name;
    Commands commands;
    Text Options::*value = nullptr;
    bool Options::*given = nullptr;
    bool Options::*flag = nullptr;
};
constexpr OptionRow kOptions[] = {
    {.name = "--pattern", .commands = kScanAndRuns, .value = &Options::pattern},
    {.name = "--subfolders", .commands = kScanAndRuns, .flag = &Options::subfolders},
    {.name = "--tag", .commands = kRenames, .value = &Options::tag, .given = &Options::tag_given},
    {.name = "--filter", .commands = kRenames, .value = &Options::filter},
    {.name = "--find",
     .commands = kReplace,
     .value = &Options::find,
     .given = &Options::find_given},
    {.name = "--with", .commands = kReplace, .value = &Options::with},
    {.name = "--regex", .commands = kReplace, .flag = &Options::regex},
    {.name = "--ignore-case", .commands = kReplace, .flag = &Options::ignore_case},
    {.name = "--first", .commands = kReplace, .flag = &Options::first},
    {.name = "--in",
     .commands = kReplace,
     .value = &Options::scope_name,
     .given = &Options::scope_given},
    {.name = "--start",
     .commands = kReplace,
     .value = &Options::start_text,
     .given = &Options::start_given},
    {.name = "--step",
     .commands = kReplace,
     .value = &Options::step_text,
     .given = &Options::step_given},
    {.name = "--sort",
     .commands = kReplace,
     .value = &Options::order_name,
     .given = &Options::order_given},
    {.name = "--journal",
     .commands = kRuns,
     .value = &Options::new_journal,
     .given = &Options::new_journal_given},
    {.name = "--apply", .commands = kRuns | bit(Command::undo), .flag = &Options::apply},
    {.name = "--json", .commands = kScanAndRuns | bit(Command::undo), .flag = &Options::json},
    {.name = "--unicode", .commands = kScanAndRuns, .flag = &Options::unicode},
    {.name = "--lang", .commands = kEvery, .value = &Options::language_name},
};

// A number of --start or --step: an optional minus sign, then one to nine
// digits (so that start + step * k stays well inside 64 bits for any k a
// run can reach).
bool number_of(const Text& text, std::int64_t& value) {
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == at || text.size() - at > 9) return false;
    std::int64_t n = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    value = at ? -n : n;
    return true;
}

// replace's values that name one of a few words or a number; false with the
// error for any other.
bool replace_values(Options& options, UsageError& error) {
    auto refuse = [&error](Message message, const Text& quoted) {
        error.message = message;
        error.quoted = quoted;
        return false;
    };
    if (!options.find_given) return refuse(Message::no_find_given, Text());
    // An empty text would match between every two characters: never what a
    // user meant (a shell drops an empty variable's argument), so it is
    // refused; "^" says "at the start" plainly.
    if (options.find.empty()) return refuse(Message::empty_find, Text());
    if (options.scope_given) {
        if (options.scope_name == "stem") {
            options.scope = Scope::stem;
        } else if (options.scope_name == "name") {
            options.scope = Scope::name;
        } else if (options.scope_name == "extension") {
            options.scope = Scope::extension;
        } else {
            return refuse(Message::bad_scope, options.scope_name);
        }
    }
    if (options.order_given) {
        if (options.order_name == "natural") {
            options.order = Order::natural;
        } else if (options.order_name == "listed") {
            options.order = Order::listed;
        } else if (options.order_name == "modified") {
            options.order = Order::modified;
        } else {
            return refuse(Message::bad_sort, options.order_name);
        }
    }
    if (options.start_given && !number_of(options.start_text, options.start))
        return refuse(Message::bad_number, options.start_text);
    if (options.step_given && !number_of(options.step_text, options.step))
        return refuse(Message::bad_number, options.step_text);
    return true;
}

const OptionRow* option_named(const Text& name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

}  // namespace

Text shown_argument(const Text& argument) {
    Text shown;
    shown.reserve(argument.size());
    // No byte below 0x40 is the second byte of a two-byte character, so each
    // control byte is a character of its own.
    for (char c : argument) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        shown += "\\x";
        append_hex(shown, std::string_view(&c, 1));
    }
    return shown;
}

bool parse_options(const std::vector<Text>& arguments, Options& options, UsageError& error) {
    options = Options();
    error = UsageError();
    auto refuse = [&error](Message message, const Text& quoted = Text()) {
        error.message = message;
        error.quoted = quoted;
        return false;
    };
    if (arguments.empty()) return refuse(Message::no_command);
    bool known = false;
    for (const CommandName& c : kCommands) {
        if (arguments[0] == c.name) {
            options.command = c.command;
            known = true;
        }
    }
    if (!known) return refuse(Message::unknown_command, arguments[0]);

    std::set<const OptionRow*> seen;
    std::vector<Text> positional;
    bool options_end = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const Text& argument = arguments[i];
        if (options_end || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        const OptionRow* option = option_named(argument);
        if (!option || !(option->commands & bit(options.command)))
            return refuse(Message::option_not_taken, argument);
        if (!seen.insert(option).second) return refuse(Message::option_twice, argument);
        if (option->flag) options.*(option->flag) = true;
        if (!option->value) continue;
        if (i + 1 >= arguments.size()) return refuse(Message::option_without_value, argument);
        options.*(option->value) = arguments[++i];
        if (option->given) options.*(option->given) = true;
        if (option->value == &Options::language_name) {
            options.language = language_named(options.language_name);
            if (!options.language) return refuse(Message::unknown_language, arguments[i]);
        }
    }
    if (options.command == Command::help || options.command == Command::version) {
        if (!positional.empty()) return refuse(Message::extra_argument, positional[0]);
        return true;
    }
    if (positional.size() > 1) return refuse(Message::extra_argument, positional[1]);
    if (positional.empty())
        return refuse(options.command == Command::undo ? Message::no_journal_given
                                                       : Message::no_folder_given);
    (options.command == Command::undo ? options.journal_to_undo : options.folder) = positional[0];
    if (renames(options.command) && !options.tag_given) return refuse(Message::no_tag_given);
    if (options.command == Command::replace && !replace_values(options, error)) return false;
    if (options.new_journal_given && !options.apply) return refuse(Message::journal_without_apply);
    return true;
}

std::optional<Language> language_of_arguments(const std::vector<Text>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--") break;
        if (arguments[i] == "--lang") return language_named(arguments[i + 1]);
    }
    return std::nullopt;
}

Text usage_error_text(const UsageError& error, Language language) {
    return format_message(language, error.message, {std::to_string(error.argument)}) +
           shown_argument(error.quoted);
}

std::vector<Text> known_names() {
    std::vector<Text> names;
    for (const CommandName& c : kCommands) names.emplace_back(c.name);
    for (const OptionRow& row : kOptions) names.emplace_back(row.name);
    return names;
}

}  // namespace velmora::cli
