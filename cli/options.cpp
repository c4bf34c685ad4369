#include "cli/options.h"

#include <set>
#include <utility>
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

// A value that names one of a few words: the thing it names.
template <typename Thing, std::size_t N>
bool take_word(const Text& value, const std::pair<const char*, Thing> (&words)[N], Thing& thing) {
    for (const auto& [word, named] : words) {
        if (value == word) {
            thing = named;
            return true;
        }
    }
    return false;
}

constexpr std::pair<const char*, Scope> kScopes[] = {
    {"stem", Scope::stem}, {"name", Scope::name}, {"extension", Scope::extension}};
constexpr std::pair<const char*, Order> kOrders[] = {
    {"natural", Order::natural}, {"listed", Order::listed}, {"modified", Order::modified}};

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

bool take_scope(const Text& value, Options& options) {
    return take_word(value, kScopes, options.scope);
}
bool take_order(const Text& value, Options& options) {
    return take_word(value, kOrders, options.order);
}
bool take_start(const Text& value, Options& options) {
    return number_of(value, options.start);
}
bool take_step(const Text& value, Options& options) {
    return number_of(value, options.step);
}
bool take_language(const Text& value, Options& options) {
    options.language = language_named(value);
    return options.language.has_value();
}

// Every option: its name, the commands that take it, and what it sets. A
// value option takes the next argument: as it is into value (and sets given,
// if any, to tell an empty value from none), or, when it must name
// something, through take, which refuses any other value with refused. A
// switch sets flag.
struct OptionRow {
    const char* name;
    Commands commands;
    Text Options::*value = nullptr;
    bool Options::*given = nullptr;
    bool Options::*flag = nullptr;
    bool (*take)(const Text& value, Options& options) = nullptr;
    Message refused = Message::no_command;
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
    {.name = "--in", .commands = kReplace, .take = take_scope, .refused = Message::bad_scope},
    {.name = "--start", .commands = kReplace, .take = take_start, .refused = Message::bad_number},
    {.name = "--step", .commands = kReplace, .take = take_step, .refused = Message::bad_number},
    {.name = "--sort", .commands = kReplace, .take = take_order, .refused = Message::bad_sort},
    {.name = "--journal",
     .commands = kRuns,
     .value = &Options::new_journal,
     .given = &Options::new_journal_given},
    {.name = "--apply", .commands = kRuns | bit(Command::undo), .flag = &Options::apply},
    {.name = "--json", .commands = kScanAndRuns | bit(Command::undo), .flag = &Options::json},
    {.name = "--unicode", .commands = kScanAndRuns, .flag = &Options::unicode},
    {.name = "--lang",
     .commands = kEvery,
     .take = take_language,
     .refused = Message::unknown_language},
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
        if (!option->value && !option->take) continue;
        if (i + 1 >= arguments.size()) return refuse(Message::option_without_value, argument);
        const Text& value = arguments[++i];
        if (option->take && !option->take(value, options)) return refuse(option->refused, value);
        if (option->value) options.*(option->value) = value;
        if (option->given) options.*(option->given) = true;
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
    if (options.command == Command::replace && !options.find_given)
        return refuse(Message::no_find_given);
    // An empty text would match between every two characters: never what a
    // user meant (a shell drops an empty variable's argument), so it is
    // refused; "^" says "at the start" plainly.
    if (options.command == Command::replace && options.find.empty())
        return refuse(Message::empty_find);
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
