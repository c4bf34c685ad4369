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

bool parse_options(const std::vector<Text>& arguments, Options& options, Text& error) {
    Text quoted;
    if (parse_options(arguments, options, error, quoted)) return true;
    error += shown_argument(quoted);
    return false;
}

bool parse_options(const std::vector<Text>& arguments, Options& options, Text& error,
                   Text& quoted) {
    options = Options();
    quoted.clear();
    if (arguments.empty()) {
        error = "缺少命令；用 --help 查看用法";
        return false;
    }
    bool known = false;
    for (const CommandName& c : kCommands) {
        if (arguments[0] == c.name) {
            options.command = c.command;
            known = true;
        }
    }
    if (!known) {
        error = "未知命令：";
        quoted = arguments[0];
        return false;
    }
    if (options.command == Command::help || options.command == Command::version) {
        if (arguments.size() > 1) {
            error = "多余的参数：";
            quoted = arguments[1];
            return false;
        }
        return true;
    }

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
        if (!option || !(option->commands & bit(options.command))) {
            error = "此命令不接受选项：";
            quoted = argument;
            return false;
        }
        if (!seen.insert(option).second) {
            error = "选项重复：";
            quoted = argument;
            return false;
        }
        if (option->flag) options.*(option->flag) = true;
        if (!option->value) continue;
        if (i + 1 >= arguments.size()) {
            error = "选项缺少值：";
            quoted = argument;
            return false;
        }
        options.*(option->value) = arguments[++i];
        if (option->given) options.*(option->given) = true;
    }
    if (positional.size() > 1) {
        error = "多余的参数：";
        quoted = positional[1];
        return false;
    }
    if (positional.empty()) {
        error = options.command == Command::undo ? "缺少日志文件" : "缺少文件夹";
        return false;
    }
    (options.command == Command::undo ? options.journal_to_undo : options.folder) = positional[0];
    if (renames(options.command) && !options.tag_given) {
        error = "缺少 --tag（空标签请写 --tag \"\"）";
        return false;
    }
    if (options.new_journal_given && !options.apply) {
        error = "--journal 只能和 --apply 一起用";
        return false;
    }
    return true;
}

std::vector<Text> known_names() {
    std::vector<Text> names;
    for (const CommandName& c : kCommands) names.emplace_back(c.name);
    for (const OptionRow& row : kOptions) names.emplace_back(row.name);
    return names;
}

Text usage_text() {
    return "用法：\n"
           "  velmora-cli scan   文件夹 [--pattern 通配符] [--subfolders] [--json] [--unicode]\n"
           "  velmora-cli suffix 文件夹 --tag 标签 [--filter 过滤文本] [--pattern 通配符]\n"
           "                     [--subfolders] [--apply] [--journal 日志文件] [--json] "
           "[--unicode]\n"
           "  velmora-cli prefix 文件夹 --tag 标签 [--filter 过滤文本] [--pattern 通配符]\n"
           "                     [--subfolders] [--apply] [--journal 日志文件] [--json] "
           "[--unicode]\n"
           "  velmora-cli undo   日志文件 [--apply] [--json]\n"
           "  velmora-cli --help | --version\n"
           "\n"
           "scan    列出文件夹中符合通配符的文件，与窗口中的「先看看」相同。\n"
           "suffix  把标签加在每个文件的扩展名前面（窗口中第一行的「替换」）。\n"
           "prefix  把标签加在每个文件的名称前面（窗口中第二行的「替换」）。\n"
           "        两者都从新路径中删去过滤文本。规则作用于整条路径，\n"
           "        也可能改动文件夹名称，把文件移到另一个文件夹。\n"
           "        不加 --apply 时只是预览：逐个文件说明将会发生什么，不改动任何文件。\n"
           "        加 --apply 时执行更名，并写下日志，之后可以用 undo 撤销。\n"
           "undo    按日志把改过的文件改回原名；不加 --apply 时只是预览。\n"
           "\n"
           "选项：\n"
           "  --pattern 通配符   只列出符合的文件；默认且留空时为 *.*\n"
           "  --subfolders       包括各级子文件夹\n"
           "  --tag 标签         要加入的标签（可以为空：--tag \"\"）\n"
           "  --filter 文本      从新路径中删去的文本\n"
           "  --apply            真正执行（默认只预览）\n"
           "  --journal 文件     日志写到这个新文件（默认在 %LOCALAPPDATA%\\Velmora\\journals\\）\n"
           "  --json             每行输出一个 JSON 对象（UTF-8）\n"
           "  --unicode          scan、suffix、prefix：名称可含任何字符（如表情符号、韩文），\n"
           "                     路径可超过 259 个字符；规则不变。日志注明此模式，\n"
           "                     undo 按日志自动选用，不接受 --unicode。\n"
           "\n"
           "输出：在控制台上按字符显示。重定向到文件或管道时，表格用系统代码页，\n"
           "      加 --unicode 时用 UTF-8；--json 总是 UTF-8。\n"
           "\n"
           "退出状态：0 全部成功（或没有文件）；1 有文件失败，或有文件夹无法读取；\n"
           "          2 用法错误；3 无法开始或无法安全继续（例如日志无法写入）。\n";
}

}  // namespace velmora::cli
