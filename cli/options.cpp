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
    {"scan", Command::scan},         {"suffix", Command::suffix}, {"prefix", Command::prefix},
    {"undo", Command::undo},         {"--help", Command::help},   {"-h", Command::help},
    {"--version", Command::version},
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
constexpr Commands kScanAndRenames = bit(Command::scan) | kRenames;
constexpr Commands kEvery =
    kScanAndRenames | bit(Command::undo) | bit(Command::help) | bit(Command::version);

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
    {.name = "--pattern", .commands = kScanAndRenames, .value = &Options::pattern},
    {.name = "--subfolders", .commands = kScanAndRenames, .flag = &Options::subfolders},
    {.name = "--tag", .commands = kRenames, .value = &Options::tag, .given = &Options::tag_given},
    {.name = "--filter", .commands = kRenames, .value = &Options::filter},
    {.name = "--journal",
     .commands = kRenames,
     .value = &Options::new_journal,
     .given = &Options::new_journal_given},
    {.name = "--apply", .commands = kRenames | bit(Command::undo), .flag = &Options::apply},
    {.name = "--json", .commands = kScanAndRenames | bit(Command::undo), .flag = &Options::json},
    {.name = "--unicode", .commands = kScanAndRenames, .flag = &Options::unicode},
    {.name = "--lang", .commands = kEvery, .value = &Options::language_name},
};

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
