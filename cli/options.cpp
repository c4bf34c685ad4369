#include "cli/options.h"

#include <set>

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

// Which options a command takes; the value options take the next argument.
bool takes(Command command, const Text& option) {
    if (option == "--json") return command != Command::help && command != Command::version;
    if (option == "--pattern" || option == "--subfolders")
        return command == Command::scan || renames(command);
    if (option == "--tag" || option == "--filter" || option == "--journal") return renames(command);
    if (option == "--apply") return renames(command) || command == Command::undo;
    return false;
}

bool takes_value(const Text& option) {
    return option == "--pattern" || option == "--tag" || option == "--filter" ||
           option == "--journal";
}

}  // namespace

bool parse_options(const std::vector<Text>& arguments, Options& options, Text& error) {
    options = Options();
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
        error = "未知命令：" + arguments[0];
        return false;
    }
    if (options.command == Command::help || options.command == Command::version) {
        if (arguments.size() > 1) {
            error = "多余的参数：" + arguments[1];
            return false;
        }
        return true;
    }

    std::set<Text> seen;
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
        if (!takes(options.command, argument)) {
            error = "此命令不接受选项：" + argument;
            return false;
        }
        if (!seen.insert(argument).second) {
            error = "选项重复：" + argument;
            return false;
        }
        Text value;
        if (takes_value(argument)) {
            if (i + 1 >= arguments.size()) {
                error = "选项缺少值：" + argument;
                return false;
            }
            value = arguments[++i];
        }
        if (argument == "--pattern") options.pattern = value;
        if (argument == "--tag") options.tag = value;
        if (argument == "--filter") options.filter = value;
        if (argument == "--journal") {
            options.journal = value;
            options.journal_given = true;
        }
        if (argument == "--subfolders") options.subfolders = true;
        if (argument == "--apply") options.apply = true;
        if (argument == "--json") options.json = true;
    }
    if (positional.size() > 1) {
        error = "多余的参数：" + positional[1];
        return false;
    }
    if (positional.empty()) {
        error = options.command == Command::undo ? "缺少日志文件" : "缺少文件夹";
        return false;
    }
    (options.command == Command::undo ? options.journal : options.folder) = positional[0];
    if (renames(options.command) && !seen.count("--tag")) {
        error = "缺少 --tag（空标签请写 --tag \"\"）";
        return false;
    }
    if (options.journal_given && !options.apply) {
        error = "--journal 只能和 --apply 一起用";
        return false;
    }
    return true;
}

Text usage_text() {
    return "用法：\n"
           "  velmora-cli scan   文件夹 [--pattern 通配符] [--subfolders] [--json]\n"
           "  velmora-cli suffix 文件夹 --tag 标签 [--filter 过滤文本] [--pattern 通配符]\n"
           "                     [--subfolders] [--apply] [--journal 日志文件] [--json]\n"
           "  velmora-cli prefix 文件夹 --tag 标签 [--filter 过滤文本] [--pattern 通配符]\n"
           "                     [--subfolders] [--apply] [--journal 日志文件] [--json]\n"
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
           "\n"
           "退出状态：0 全部成功（或没有文件）；1 有文件失败；2 用法错误；\n"
           "          3 无法开始或无法安全继续（例如日志无法写入）。\n";
}

}  // namespace velmora::cli
