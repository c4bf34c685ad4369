/*
 * Holds every user-facing text of the command-line tool in Chinese and English in one compile-time
 * table, and turns a language and a message key into text. The table is indexed directly by the
 * key's numeric value. Three static asserts therefore check at build time that there is one row
 * per key, that the rows stand in key order, and that no text is null or empty. language_named
 * parses the two language names. message_text picks a row and one of its two strings.
 * format_message builds on message_text and fills the %1 to %9 placeholders with the caller's
 * arguments.
 */
#include "cli/messages.h"

#include <cstddef>
#include <iterator>

namespace velmora::cli {
namespace {

// One entry of the table: the key it belongs to and the same text in each language. The texts are
// pointers to string literals, so the table can be constexpr and the views message_text returns
// point at static storage.
struct Row {
    Message key;
    const char* chinese;
    const char* english;
};

// Where a text points to something the user should do (--unicode, --apply,
// a journal), both languages name the same thing.
constexpr Row kRows[] = {
    {Message::no_command, "缺少命令；用 --help 查看用法", "no command; --help shows the usage"},
    {Message::unknown_command, "未知命令：", "unknown command: "},
    {Message::extra_argument, "多余的参数：", "one argument too many: "},
    {Message::option_not_taken, "此命令不接受选项：", "this command takes no option "},
    {Message::option_twice, "选项重复：", "an option given twice: "},
    {Message::option_without_value, "选项缺少值：", "an option without its value: "},
    {Message::no_journal_given, "缺少日志文件", "no journal given"},
    {Message::no_folder_given, "缺少文件夹", "no folder given"},
    {Message::no_tag_given, "缺少 --tag（空标签请写 --tag \"\"）",
     "no --tag given (for an empty tag write --tag \"\")"},
    {Message::journal_without_apply, "--journal 只能和 --apply 一起用",
     "--journal goes only with --apply"},
    {Message::no_find_given, "缺少 --find", "no --find given"},
    {Message::empty_find, "--find 不能为空（要在开头插入，请用 --regex --find \"^\"）",
     "--find may not be empty (to insert at the start, use --regex --find \"^\")"},
    {Message::bad_scope, "--in 只能是 stem、name 或 extension：",
     "--in takes stem, name or extension: "},
    {Message::bad_sort, "--sort 只能是 natural、listed 或 modified：",
     "--sort takes natural, listed or modified: "},
    {Message::bad_number, "--start 和 --step 要求整数（可带负号，最多 9 位数字）：",
     "--start and --step take a whole number (a minus sign, then at most 9 digits): "},
    {Message::pattern_refused, "--find 的正则表达式无法编译（第 %1 个字符处）：%2",
     "the pattern of --find does not compile (at character %1): %2"},
    {Message::template_dollar,
     "--with 第 %1 个字符处的 $ 后面要跟 $、数字、{数字} 或 {名称}（字面的 $ 请写 $$）",
     "--with at character %1: $ must be followed by $, digits, {digits} or {name} (a literal $ "
     "is $$)"},
    {Message::template_group_in_literal,
     "--with 第 %1 个字符处引用了分组；不加 --regex 时只能用 $0",
     "--with at character %1 names a group; without --regex only $0 is there"},
    {Message::template_backslash, "--with 第 %1 个字符处的 \\ 后面只能是 U、L、E、u 或 l",
     "--with at character %1: \\ must be followed by U, L, E, u or l"},
    {Message::template_number, "--with 第 %1 个字符处的 {n: 后面要跟 1 到 9 的一位数字和 }",
     "--with at character %1: {n: must be followed by one digit 1 to 9 and }"},
    {Message::template_group_missing,
     "--with 第 %1 个字符处引用的分组在 --find 中不存在（$12 是第 12 组；第 1 组后跟 2 请写 "
     "${1}2）",
     "--with at character %1 names a group --find does not have ($12 is group 12; group 1 "
     "followed by 2 is ${1}2)"},
    {Message::template_name_missing, "--with 第 %1 个字符处引用的命名分组在 --find 中不存在",
     "--with at character %1 names a group --find does not have"},
    {Message::template_not_text, "--with 第 %1 个字符处不是有效的文本（不成对的代理项）",
     "--with at character %1 is no valid text (a surrogate without its pair)"},
    {Message::unknown_language, "未知的语言（--lang 可以是 zh 或 en）：",
     "unknown language (--lang takes zh or en): "},
    {Message::unknown_language_in_environment,
     "未知的语言（环境变量 VELMORA_LANG 可以是 zh 或 en）：",
     "unknown language (the environment variable VELMORA_LANG takes zh or en): "},
    {Message::argument_not_exact,
     "第 %1 个参数含有代码页无法准确表示的字符；要处理这样的名称，请加 --unicode",
     "argument %1 holds characters the code page cannot hold exactly; to handle such names, "
     "add --unicode"},
    {Message::command_line_unreadable, "无法读取命令行", "cannot read the command line"},
    {Message::current_folder_not_exact,
     "当前文件夹无法在代码页中准确表示：请给出完整的文件夹路径，或加 --unicode",
     "the current folder cannot be held exactly in the code page: give the folder's full path, "
     "or add --unicode"},
    {Message::no_full_folder, "无法得出文件夹的完整路径", "cannot make the folder's full path"},
    {Message::journal_unreadable, "无法读取日志：", "cannot read the journal: "},
    {Message::not_a_journal, "不是 Velmora 的日志：", "not a journal of Velmora: "},
    {Message::journal_damaged, "警告：日志在第 %1 行之后已损坏或不完整，只按之前完整的记录撤销",
     "warning: the journal is damaged or cut after line %1; only the whole entries before it "
     "are undone"},
    {Message::journal_not_made, "无法新建日志（已存在，或无法写入）：",
     "cannot make the journal (it exists, or cannot be written): "},
    {Message::default_journal_not_made, "无法在 %LOCALAPPDATA%\\Velmora\\journals 中新建日志",
     "cannot make a journal in %LOCALAPPDATA%\\Velmora\\journals"},
    {Message::journal_not_written, "日志无法写入或无法写到磁盘上；此后没有再更名",
     "the journal could not be written, or not onto the disk; nothing was renamed after that"},
    {Message::journal_is, "日志：", "journal: "},
    {Message::folder_unreadable, "无法读取文件夹，其中的文件可能没有列出：",
     "cannot read the folder; files in it may be missing from the list: "},
    {Message::label_renamed, "改名", "rename"},
    {Message::label_moved, "移动", "move"},
    {Message::label_unchanged, "不变", "same"},
    {Message::label_failed, "失败", "fail"},
    {Message::label_in_place, "无需改回", "in place"},
    {Message::reason, "  （%1）", "  (%1)"},
    {Message::reason_exists, "新路径已被占用", "the new path is taken"},
    {Message::reason_no_folder, "新路径的文件夹不存在", "the new path's folder does not exist"},
    {Message::reason_too_long, "新路径超过 259 个字符", "the new path is over 259 characters"},
    {Message::reason_too_long_unicode, "新路径或其中的名称超过系统的长度上限",
     "the new path, or a name in it, is longer than the system allows"},
    {Message::reason_not_exact,
     "名称无法在代码页中准确表示，或以句点、空格结尾（--unicode 可以处理）",
     "a name the code page cannot hold exactly, or one ending in a full stop or a space "
     "(--unicode handles it)"},
    {Message::reason_not_exact_unicode,
     "新路径中有系统会改写的部分（. 或 ..、空的部分、/、以句点或空格结尾的名称），或不是有效的文本",
     "the new path has a part the system would rewrite (. or .., an empty part, /, a name "
     "ending in a full stop or a space), or is no valid text"},
    {Message::reason_gone, "文件已不在原处", "the file is no longer where it was"},
    {Message::reason_failed, "系统拒绝了更名", "the system refused the rename"},
    {Message::reason_bad_name,
     "新名称不能用作文件名（空、. 或 ..、含有 \\ / : * ? \" < > | 或控制字符、以句点或空格结尾，"
     "或是 CON、NUL、COM1 之类的设备名）",
     "the new name cannot be a file's name (empty, . or .., holds \\ / : * ? \" < > | or a "
     "control character, ends in a full stop or a space, or is a device name like CON, NUL, "
     "COM1)"},
    {Message::reason_pattern_limit, "在这个名称上查找达到了正则表达式的计算上限",
     "searching this name reached the pattern's limits"},
    {Message::summary_preview,
     "预览：共 %1 个文件，%2 个可以更名，%3 个会失败。未改动任何文件；加 --apply 执行。",
     "preview: %1 file(s), %2 can be renamed, %3 would fail. Nothing was changed; add --apply "
     "to do it."},
    {Message::summary_undo_preview,
     "预览：共 %1 个文件，%2 个可以改回，%3 个会失败。未改动任何文件；加 --apply 执行。",
     "preview: %1 file(s), %2 can be renamed back, %3 would fail. Nothing was changed; add "
     "--apply to do it."},
    {Message::summary_run, "共 %1 个文件：%2 个已更名，%3 个失败。",
     "%1 file(s): %2 renamed, %3 failed."},
    {Message::summary_undo, "共 %1 个文件：%2 个已改回，%3 个失败。",
     "%1 file(s): %2 renamed back, %3 failed."},
    {Message::progress, "已完成 %1", "done: %1"},
    {Message::progress_of, "已完成 %1 / %2", "done: %1 of %2"},
    {Message::usage,
     "用法：\n"
     "  velmora-cli scan   文件夹 [--pattern 通配符] [--subfolders] [--json] [--unicode]\n"
     "  velmora-cli suffix 文件夹 --tag 标签 [--filter 过滤文本] [--pattern 通配符]\n"
     "                     [--subfolders] [--apply] [--journal 日志文件] [--json] [--unicode]\n"
     "  velmora-cli prefix 文件夹 --tag 标签 [--filter 过滤文本] [--pattern 通配符]\n"
     "                     [--subfolders] [--apply] [--journal 日志文件] [--json] [--unicode]\n"
     "  velmora-cli replace 文件夹 --find 查找 [--with 模板] [--regex] [--ignore-case] [--first]\n"
     "                     [--in stem|name|extension] [--start N] [--step N]\n"
     "                     [--sort natural|listed|modified] [--pattern 通配符] [--subfolders]\n"
     "                     [--apply] [--journal 日志文件] [--json] [--unicode]\n"
     "  velmora-cli undo   日志文件 [--apply] [--json]\n"
     "  velmora-cli --help | -h | --version\n"
     "  每个命令都接受 --lang zh|en。\n"
     "\n"
     "scan    列出文件夹中符合通配符的文件，与窗口中的「先看看」相同。\n"
     "suffix  把标签加在每个文件的扩展名前面（窗口中第一行的「替换」）。\n"
     "prefix  把标签加在每个文件的名称前面（窗口中第二行的「替换」）。\n"
     "        两者都从新路径中删去过滤文本。规则作用于整条路径，\n"
     "        也可能改动文件夹名称，把文件移到另一个文件夹。\n"
     "        不加 --apply 时只是预览：逐个文件说明将会发生什么，不改动任何文件。\n"
     "        加 --apply 时执行更名，并写下日志，之后可以用 undo 撤销。\n"
     "replace 在每个文件的名称中查找并替换；只改名称本身，从不改文件夹。预览、日志、\n"
     "        撤销与 suffix、prefix 相同。\n"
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
     "  --unicode          scan、suffix、prefix、replace：名称可含任何字符（如表情符号、\n"
     "                     韩文），路径可超过 259 个字符；规则不变。日志注明此模式，\n"
     "                     undo 按日志自动选用，不接受 --unicode。\n"
     "\n"
     "replace 的选项：\n"
     "  --find 文本        要查找的文本；加 --regex 时为正则表达式（PCRE2 语法，\n"
     "                     \\d、\\w、\\b 和大小写适用于各种文字）\n"
     "  --with 模板        替换成的文本（默认为空：删去找到的文本）。$0 为找到的整段，\n"
     "                     $1、${1}、${名称} 为分组，$$ 为 $；\\U…\\E 大写，\\L…\\E 小写，\n"
     "                     \\u、\\l 只改下一个字符；{n} 为编号，{n:3} 补零到至少 3 位；\n"
     "                     {{ 为 {\n"
     "  --regex            把 --find 当作正则表达式\n"
     "  --ignore-case      不区分大小写（按 Unicode）\n"
     "  --first            只替换第一处（默认替换每一处）\n"
     "  --in 范围          stem（默认：最后一个句点之前）、name（整个名称）或\n"
     "                     extension（最后一个句点之后）\n"
     "  --start N          第一个编号（默认 1）\n"
     "  --step N           编号的间隔（默认 1，可以为负）\n"
     "  --sort 顺序        更名和编号的顺序：natural（默认：文件夹按扫描的顺序，文件夹内\n"
     "                     按名称，数字按数值）、listed（扫描的顺序）或 modified（按修改\n"
     "                     时间，从旧到新）\n"
     "\n"
     "  --lang zh|en       输出的语言：中文或英文。默认按环境变量 VELMORA_LANG，\n"
     "                     否则按 Windows 的显示语言（中文时用中文，否则用英文）。\n"
     "                     --json、退出状态和日志不随语言改变。\n"
     "\n"
     "输出：在控制台上按字符显示。重定向到文件或管道时，表格用系统代码页，\n"
     "      加 --unicode 时用 UTF-8；--json 总是 UTF-8。\n"
     "\n"
     "退出状态：0 全部成功（或没有文件）；1 有文件失败，或有文件夹无法读取；\n"
     "          2 用法错误；3 无法开始或无法安全继续（例如日志无法写入）。\n",
     "Usage:\n"
     "  velmora-cli scan   FOLDER [--pattern P] [--subfolders] [--json] [--unicode]\n"
     "  velmora-cli suffix FOLDER --tag T [--filter F] [--pattern P]\n"
     "                     [--subfolders] [--apply] [--journal FILE] [--json] [--unicode]\n"
     "  velmora-cli prefix FOLDER --tag T [--filter F] [--pattern P]\n"
     "                     [--subfolders] [--apply] [--journal FILE] [--json] [--unicode]\n"
     "  velmora-cli replace FOLDER --find F [--with W] [--regex] [--ignore-case] [--first]\n"
     "                     [--in stem|name|extension] [--start N] [--step N]\n"
     "                     [--sort natural|listed|modified] [--pattern P] [--subfolders]\n"
     "                     [--apply] [--journal FILE] [--json] [--unicode]\n"
     "  velmora-cli undo   JOURNAL [--apply] [--json]\n"
     "  velmora-cli --help | -h | --version\n"
     "  Every command takes --lang zh|en.\n"
     "\n"
     "scan    lists the folder's files that match the pattern, as the window's scan does.\n"
     "suffix  puts the tag in front of each file's extension (the window's first rename).\n"
     "prefix  puts the tag in front of each file's name (the window's second rename).\n"
     "        Both remove the filter text from the new path. The rules work on the\n"
     "        whole path: they may change a folder's name and move a file into\n"
     "        another folder.\n"
     "        Without --apply only a preview: what would happen to each file, and\n"
     "        nothing is changed. With --apply the files are renamed and a journal\n"
     "        is written, which undo can take back.\n"
     "replace finds and replaces text in each file's name; only the name itself, never\n"
     "        a folder. Preview, journal and undo as for suffix and prefix.\n"
     "undo    renames back the files a journal lists; without --apply only a preview.\n"
     "\n"
     "Options:\n"
     "  --pattern P        only the files that match P; *.* when not given or empty\n"
     "  --subfolders       the subfolders too, at every depth\n"
     "  --tag T            the tag to put in (may be empty: --tag \"\")\n"
     "  --filter F         a text to remove from the new path\n"
     "  --apply            rename for real (without it, a preview)\n"
     "  --journal FILE     the journal goes into this new file (by default into\n"
     "                     %LOCALAPPDATA%\\Velmora\\journals\\)\n"
     "  --json             one JSON object a line (UTF-8)\n"
     "  --unicode          scan, suffix, prefix, replace: names may hold any character\n"
     "                     (emoji, Korean ...) and paths may be longer than 259 characters;\n"
     "                     the rules stay the same. The journal says so, and undo\n"
     "                     takes the mode from it (undo takes no --unicode).\n"
     "\n"
     "Options of replace:\n"
     "  --find F           the text to find; with --regex a regular expression (PCRE2's\n"
     "                     syntax; \\d, \\w, \\b and case cover every script)\n"
     "  --with W           what it becomes (empty when not given: the text found is\n"
     "                     removed). $0 the whole match, $1, ${1}, ${name} a group, $$ a\n"
     "                     dollar sign; \\U...\\E upper case, \\L...\\E lower case, \\u, \\l\n"
     "                     the next character only; {n} the file's number, {n:3} padded\n"
     "                     with zeros to at least 3 digits; {{ a {\n"
     "  --regex            --find is a regular expression\n"
     "  --ignore-case      compare by Unicode case\n"
     "  --first            only the first match (by default every one)\n"
     "  --in SCOPE         stem (the default: before the last full stop), name (the whole\n"
     "                     name) or extension (after the last full stop)\n"
     "  --start N          the first number (1 by default)\n"
     "  --step N           the step between numbers (1 by default, may be negative)\n"
     "  --sort ORDER       the order of renames and numbers: natural (the default:\n"
     "                     folders as the scan goes, names in a folder as a person reads\n"
     "                     them, img2 before img10), listed (the scan's order) or\n"
     "                     modified (by last-write time, oldest first)\n"
     "\n"
     "  --lang zh|en       the language of the output: Chinese or English. By default\n"
     "                     the environment variable VELMORA_LANG, else Windows' display\n"
     "                     language (Chinese when it is Chinese, else English).\n"
     "                     --json, exit statuses and journals never change with it.\n"
     "\n"
     "Output: on a console, as its characters. Redirected to a file or a pipe, the\n"
     "        table in the system's code page (with --unicode, UTF-8); --json always\n"
     "        in UTF-8.\n"
     "\n"
     "Exit status: 0 all done (or no files); 1 some failed, or a folder could not be\n"
     "             read; 2 bad usage; 3 could not start or go on safely (the journal\n"
     "             could not be written, say).\n"},
};

// The table's length must equal the numeric value of Message::count, which is taken as the number
// of keys. message_text relies on every real key being below it.
constexpr std::size_t kCount = static_cast<std::size_t>(Message::count);
// A forgotten or extra row fails the build here. A row listed twice with another one missing keeps
// the count right, so that case is caught by the order check below instead.
static_assert(std::size(kRows) == kCount, "every message has a row, and only one");

// Checks that row i carries key i, so that indexing kRows by a key's value finds that key's row.
// It runs only at compile time, through the static_assert. A message added in the middle of the
// enum needs its row added at the same position in the table.
constexpr bool rows_in_key_order() {
    for (std::size_t i = 0; i < kCount; ++i) {
        // The first row out of place ends the check. For example, swapping two adjacent rows makes
        // row i hold key i+1, and the build fails.
        if (kRows[i].key != static_cast<Message>(i)) return false;
    }
    return true;
}
static_assert(rows_in_key_order(), "the rows stand in the order of their keys");

// Rejects a null pointer, or a text whose first character is the terminator, in either language
// and for every row. The null tests come before the dereferences, so the short-circuit order of
// the condition matters.
constexpr bool every_text_given() {
    for (const Row& row : kRows) {
        if (!row.chinese || !row.english || !*row.chinese || !*row.english) return false;
    }
    return true;
}
static_assert(every_text_given(), "no message is empty in either language");

}  // namespace

// Exact, case-sensitive match on "zh" and "en" only. "ZH", "zh-CN" or an empty name all give
// nullopt, which the caller has to handle.
std::optional<Language> language_named(std::string_view name) {
    if (name == "zh") return Language::chinese;
    if (name == "en") return Language::english;
    return std::nullopt;
}

// Picks the row by the key's value with no run-time check, so key must be a real message rather
// than Message::count. The returned view wraps a string literal, so it stays valid for the whole
// run and needs no copy. Any language value other than chinese gets the English text.
std::string_view message_text(Language language, Message key) {
    const Row& row = kRows[static_cast<std::size_t>(key)];
    return language == Language::chinese ? row.chinese : row.english;
}

// Copies the chosen text and replaces each %1 to %9 with the argument at that position minus one.
// A placeholder with no argument is dropped: pattern_refused in English with only {"7"} yields
// "the pattern of --find does not compile (at character 7): ". Extra arguments are ignored.
// Argument text is inserted as it is and never scanned for placeholders, so a '%' inside an
// argument stays literal.
std::string format_message(Language language, Message key,
                           std::initializer_list<std::string_view> arguments) {
    std::string_view text = message_text(language, key);
    std::string out;
    // Reserves the template's length, which is enough when the arguments are short. Longer
    // arguments just let the string grow.
    out.reserve(text.size());
    // Walks the text byte by byte. A '%' not followed by a digit from 1 to 9 is copied literally,
    // so "%LOCALAPPDATA%" in default_journal_not_made comes out unchanged. A '%' at the very end
    // of the text fails the bounds test and is copied too.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In code page 936 no second byte is a digit or '%', so a '%' and a
        // digit are always the placeholder.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // Only one digit is read. '%' then '2' gives index 1, the second argument. "%12" would
            // give the first argument followed by a literal '2', so at most nine arguments can be
            // placed.
            auto n = static_cast<std::size_t>(text[i + 1] - '1');
            // The index is compared with the list's size before the argument is read. A missing
            // argument therefore adds nothing and never reads past the list.
            if (n < arguments.size()) out += *(arguments.begin() + n);
            // Skips the digit so it is not copied after the substitution. Together with the loop's
            // own increment, the next pass starts just after the placeholder.
            ++i;
            continue;
        }
        // Every other byte, including each byte of the multi-byte Chinese characters, is appended
        // unchanged. Nothing is re-encoded, so the output keeps the encoding of the literals.
        out += text[i];
    }
    // For example, summary_run in English with {"5", "4", "1"} gives "5 file(s): 4 renamed, 1
    // failed." The Chinese text with the same arguments gives "共 5 个文件：4 个已更名，1 个失败。".
    return out;
}

}  // namespace velmora::cli
