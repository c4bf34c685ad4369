// Takes any argument vector apart as velmora-cli does, and a second time by
// a naive model of the documented grammar written here from --help alone:
// both must accept the same vectors and give the same command and fields.
// Bad usage comes with one line of message that no argument can break or
// colour (no line break, no other control character). Never a crash.
//
// Input: the arguments, separated by 0x00 (an argument never holds NUL).
// Small byte values at the start of an argument stand for the command and
// option names (kWords), so that the fuzzer meets them often.
//
// Before the first input, every name the parser knows must be one the model
// knows: a new option the model has never heard of would otherwise fail CI at
// random, on the day the fuzzer happens upon it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

using velmora::cli::Command;
using velmora::cli::Options;
using Arguments = std::vector<std::string>;

// New names go at the end: the seed inputs spell the first ones by number.
const char* const kWords[] = {
    "suffix",        "--tag",     "--filter", "--pattern", "--apply", "--journal", "--json",
    "--subfolders",  "--unicode", "scan",     "prefix",    "undo",    "--help",    "-h",
    "--version",     "--",        "--lang",   "replace",   "--find",  "--with",    "--regex",
    "--ignore-case", "--first",   "--in",     "--start",   "--step",  "--sort"};

// ---- The model -------------------------------------------------------------

struct ModelCommand {
    const char* name;
    Command command;
};
const ModelCommand kModelCommands[] = {
    {"scan", Command::scan},         {"suffix", Command::suffix},   {"prefix", Command::prefix},
    {"undo", Command::undo},         {"--help", Command::help},     {"-h", Command::help},
    {"--version", Command::version}, {"replace", Command::replace},
};

// Which commands take an option, from the usage lines of --help.
struct ModelOption {
    const char* name;
    bool value;  // takes the next argument
    std::set<Command> commands;
};
const std::set<Command> kRenames = {Command::suffix, Command::prefix};
const std::set<Command> kReplace = {Command::replace};
const std::set<Command> kRuns = {Command::suffix, Command::prefix, Command::replace};
const std::set<Command> kScanAndRuns = {Command::scan, Command::suffix, Command::prefix,
                                        Command::replace};
const std::set<Command> kEvery = {Command::scan, Command::suffix, Command::prefix, Command::replace,
                                  Command::undo, Command::help,   Command::version};
const ModelOption kModelOptions[] = {
    {"--pattern", true, kScanAndRuns},
    {"--subfolders", false, kScanAndRuns},
    {"--tag", true, kRenames},
    {"--filter", true, kRenames},
    {"--find", true, kReplace},
    {"--with", true, kReplace},
    {"--regex", false, kReplace},
    {"--ignore-case", false, kReplace},
    {"--first", false, kReplace},
    {"--in", true, kReplace},
    {"--start", true, kReplace},
    {"--step", true, kReplace},
    {"--sort", true, kReplace},
    {"--journal", true, kRuns},
    {"--apply", false, {Command::suffix, Command::prefix, Command::replace, Command::undo}},
    {"--json",
     false,
     {Command::scan, Command::suffix, Command::prefix, Command::replace, Command::undo}},
    {"--unicode", false, kScanAndRuns},
    {"--lang", true, kEvery},
};

// A number of --start or --step: a minus sign or not, then 1 to 9 digits.
bool model_number(const std::string& text, std::int64_t& value) {
    std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

const ModelOption* model_option(const std::string& name) {
    for (const ModelOption& option : kModelOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

// The fields the arguments give, as the model reads them; false for bad
// usage.
bool model_parse(const Arguments& arguments, Options& o) {
    o = Options();
    if (arguments.empty()) return false;
    bool known = false;
    for (const ModelCommand& c : kModelCommands) {
        if (arguments[0] == c.name) {
            o.command = c.command;
            known = true;
        }
    }
    if (!known) return false;
    std::set<std::string> seen;
    Arguments positional;
    bool options_end = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (options_end || a.rfind("--", 0) != 0) {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        const ModelOption* option = model_option(a);
        if (!option || !option->commands.count(o.command) || !seen.insert(a).second) return false;
        if (option->value && i + 1 == arguments.size()) return false;
        const std::string value = option->value ? arguments[++i] : "";
        if (a == "--pattern") o.pattern = value;
        if (a == "--subfolders") o.subfolders = true;
        if (a == "--tag") o.tag = value, o.tag_given = true;
        if (a == "--filter") o.filter = value;
        if (a == "--journal") o.new_journal = value, o.new_journal_given = true;
        if (a == "--apply") o.apply = true;
        if (a == "--json") o.json = true;
        if (a == "--unicode") o.unicode = true;
        if (a == "--find") o.find = value, o.find_given = true;
        if (a == "--with") o.with = value;
        if (a == "--regex") o.regex = true;
        if (a == "--ignore-case") o.ignore_case = true;
        if (a == "--first") o.first = true;
        if (a == "--in") {
            if (value == "stem") {
                o.scope = velmora::Scope::stem;
            } else if (value == "name") {
                o.scope = velmora::Scope::name;
            } else if (value == "extension") {
                o.scope = velmora::Scope::extension;
            } else {
                return false;
            }
        }
        if (a == "--sort") {
            if (value == "natural") {
                o.order = velmora::Order::natural;
            } else if (value == "listed") {
                o.order = velmora::Order::listed;
            } else if (value == "modified") {
                o.order = velmora::Order::modified;
            } else {
                return false;
            }
        }
        if (a == "--start" && !model_number(value, o.start)) return false;
        if (a == "--step" && !model_number(value, o.step)) return false;
        if (a == "--lang") {
            if (value == "zh") {
                o.language = velmora::cli::Language::chinese;
            } else if (value == "en") {
                o.language = velmora::cli::Language::english;
            } else {
                return false;
            }
        }
    }
    if (o.command == Command::help || o.command == Command::version) return positional.empty();
    if (positional.size() != 1) return false;
    (o.command == Command::undo ? o.journal_to_undo : o.folder) = positional[0];
    if ((o.command == Command::suffix || o.command == Command::prefix) && !o.tag_given)
        return false;
    if (o.command == Command::replace && (!o.find_given || o.find.empty())) return false;
    return !o.new_journal_given || o.apply;
}

// ---- The check ---------------------------------------------------------------

[[noreturn]] void fail(const char* what, const Arguments& arguments) {
    std::fprintf(stderr, "options: %s\narguments:", what);
    for (const std::string& argument : arguments) {
        std::fprintf(stderr, " [");
        for (unsigned char c : argument) std::fprintf(stderr, "%02x", c);
        std::fprintf(stderr, "]");
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

void check(const Arguments& arguments) {
    Options options, model;
    velmora::cli::UsageError usage_error;
    bool parsed = velmora::cli::parse_options(arguments, options, usage_error);
    if (parsed != model_parse(arguments, model))
        fail(parsed ? "the parser takes what the model refuses"
                    : "the parser refuses what the model takes",
             arguments);
    if (!parsed) {
        for (auto language : {velmora::cli::Language::chinese, velmora::cli::Language::english}) {
            std::string error = velmora::cli::usage_error_text(usage_error, language);
            if (error.empty()) fail("bad usage without a message", arguments);
            for (unsigned char c : error) {
                if (c < 0x20 || c == 0x7F) fail("a control character in the message", arguments);
            }
        }
        return;
    }
    struct Field {
        const char* name;
        bool same;
    } fields[] = {
        {"command", options.command == model.command},
        {"folder", options.folder == model.folder},
        {"journal to undo", options.journal_to_undo == model.journal_to_undo},
        {"new journal", options.new_journal == model.new_journal},
        {"pattern", options.pattern == model.pattern},
        {"tag", options.tag == model.tag},
        {"filter", options.filter == model.filter},
        {"subfolders", options.subfolders == model.subfolders},
        {"apply", options.apply == model.apply},
        {"json", options.json == model.json},
        {"new journal given", options.new_journal_given == model.new_journal_given},
        {"tag given", options.tag_given == model.tag_given},
        {"unicode", options.unicode == model.unicode},
        {"language", options.language == model.language},
        {"find", options.find == model.find},
        {"with", options.with == model.with},
        {"regex", options.regex == model.regex},
        {"ignore case", options.ignore_case == model.ignore_case},
        {"first", options.first == model.first},
        {"scope", options.scope == model.scope},
        {"start", options.start == model.start},
        {"step", options.step == model.step},
        {"order", options.order == model.order},
    };
    for (const Field& field : fields) {
        if (!field.same) fail(field.name, arguments);
    }
}

// The model must know every name the parser knows, and the words must reach
// each of them.
void check_model_first() {
    for (const std::string& name : velmora::cli::known_names()) {
        bool in_model = model_option(name) != nullptr, in_words = false;
        for (const ModelCommand& c : kModelCommands) in_model = in_model || name == c.name;
        for (const char* word : kWords) in_words = in_words || name == word;
        if (!in_model || !in_words) {
            std::fprintf(stderr, "options: the model does not know %s\n", name.c_str());
            std::abort();
        }
    }
    Options o;
    if (!model_parse({"suffix", "D:\\d", "--tag", "--apply"}, o) || o.tag != "--apply" || o.apply ||
        model_parse({"suffix", "D:\\d", "--tag", "a", "--tag", "b"}, o) ||
        !model_parse({"scan", "--", "--odd"}, o) || o.folder != "--odd") {
        std::fprintf(stderr, "options: the model itself is wrong\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check_model_first();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Arguments arguments;
    if (size > 0) arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else if (arguments.back().empty() && data[i] <= std::size(kWords)) {
            arguments.back() = kWords[data[i] - 1];
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    check(arguments);
    return 0;
}
