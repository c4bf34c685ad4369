// velmora-cli: the window's scan and renames from a console, with a preview
// that predicts the run, a journal and undo. See --help.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cli/console.h"
#include "cli/journal_file.h"
#include "cli/options.h"
#include "cli/runs.h"
#include "cli/system_clock.h"
#include "core/wtf8.h"
#include "platform/path_root.h"
#include "platform/win32/code_page.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/unicode_file_system.h"
#include "platform/win32/whole_file.h"
#include "platform/win32/win32_file_system.h"
#include "velmora_version.h"

namespace velmora::cli {
namespace {

// The arguments as typed, in UTF-16. (The C runtime's own argv is best-fit
// mapped: a character outside the code page could arrive as a quote, a
// backslash or a dot.)
bool read_wide_arguments(std::vector<std::wstring>& arguments) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return false;
    for (int i = 1; i < count; ++i) arguments.emplace_back(wide[i]);
    LocalFree(wide);
    return true;
}

// Options taken from the command line. --unicode is found before any
// argument is converted: on the arguments in WTF-8, which holds each exactly.
// In the default mode every argument is then converted exactly to the code
// page or refused, but for the journal's paths, which are opened wide in both
// modes and so stay in WTF-8.
struct Arguments {
    Options options;
    Text error, quoted;    // for bad usage: the message, and the argument it quotes
    bool unicode = false;  // --unicode was given
};
bool refuse_argument(Arguments& parsed, std::size_t number) {
    parsed.error = "第 " + std::to_string(number) +
                   " 个参数含有代码页无法准确表示的字符；要处理这样的名称，请加 --unicode";
    parsed.quoted.clear();
    return false;
}

bool parse_arguments(const std::vector<std::wstring>& wide, Arguments& parsed) {
    std::vector<Text> exact;
    for (const std::wstring& argument : wide) exact.push_back(wtf8_of_wide(argument));
    Options& options = parsed.options;
    bool ok = parse_options(exact, options, parsed.error, parsed.quoted);
    parsed.unicode =
        ok ? options.unicode : std::find(exact.begin(), exact.end(), "--unicode") != exact.end();
    if (parsed.unicode) return ok;

    // A journal's path the code page cannot hold is let through as a mark
    // (a control character, which no path holds); the reading must then put
    // the mark in a journal's field and nowhere else.
    const Text kJournalMark = "\x01";
    Options journals = options;  // what the exact reading gave the journals
    std::vector<Text> arguments;
    std::size_t marked = 0;  // the argument let through, counted from 1
    for (std::size_t i = 0; i < wide.size(); ++i) {
        Text argument;
        bool journal = ok && (exact[i] == journals.journal_to_undo ||
                              (journals.new_journal_given && exact[i] == journals.new_journal));
        if (!narrow_exactly(wide[i], argument)) {
            if (!journal || marked) return refuse_argument(parsed, i + 1);
            argument = kJournalMark;
            marked = i + 1;
        }
        arguments.push_back(argument);
    }
    if (!parse_options(arguments, options, parsed.error, parsed.quoted)) return false;
    for (const Text* field : {&options.folder, &options.pattern, &options.tag, &options.filter}) {
        if (marked && *field == kJournalMark) return refuse_argument(parsed, marked);
    }
    options.journal_to_undo = journals.journal_to_undo;
    options.new_journal = journals.new_journal;
    return true;
}

// A relative folder is taken against the console's current folder, and made
// full so that the journal holds full paths. A full one stays as typed.
bool full_folder(const Text& folder, Text& full, Text& error) {
    if (root_length(folder) > 0) {
        full = folder;
        return true;
    }
    std::wstring wide;
    // An empty folder is the root of the current drive, as in the window.
    if (!widen_exactly(folder.empty() ? Text("\\") : folder, wide) ||
        (wide = full_path(wide)).empty() || !narrow_exactly(wide, full)) {
        error = "当前文件夹无法在代码页中准确表示：请给出完整的文件夹路径，或加 --unicode";
        return false;
    }
    return true;
}

// The folder of --unicode, resolved as the system resolves it (relative,
// "." and "..", "/", repeated separators); the names the walk then finds
// are kept exactly.
bool full_unicode_folder(const Text& folder, Text& full, Text& error) {
    std::wstring wide;
    if (!wide_of_wtf8(folder.empty() ? Text("\\") : folder, wide) ||
        (wide = full_path(wide)).empty()) {
        error = "无法得出文件夹的完整路径";
        return false;
    }
    full = program_path(wide);
    return true;
}

// JSON lines for --json, else the table of the command.
std::unique_ptr<Reporter> reporter_for(const Options& options, Stream& out, Stream& err) {
    if (options.json) return std::make_unique<JsonReporter>(out);
    TableReporter::Kind kind = TableReporter::Kind::scan;
    if (options.command == Command::undo) {
        kind = options.apply ? TableReporter::Kind::undo : TableReporter::Kind::undo_preview;
    } else if (options.command != Command::scan) {
        kind = options.apply ? TableReporter::Kind::run : TableReporter::Kind::preview;
    }
    return std::make_unique<TableReporter>(out, err, kind);
}

// A message in the program's own text, then the argument it quotes (in the
// stream's kind), converted as one text.
int fail(Stream& err, const Text& message, int status, const Text& quoted = Text()) {
    err.write_text(err.own("velmora-cli: " + message) + shown_argument(quoted) + "\n");
    return status;
}

// The same for a journal's path, in WTF-8 in both modes.
int fail_on_journal(Stream& err, const Text& message, const Text& path, int status) {
    if (err.unicode()) return fail(err, message, status, path);
    std::wstring wide;
    err.write_text("velmora-cli: " + message);
    if (!wide_of_wtf8(shown_argument(path), wide)) wide = wide_of(path, CP_UTF8);
    err.write_wide(wide + L"\n");
    return status;
}

int run(Stream& out, Stream& err) {
    std::vector<std::wstring> wide_arguments;
    if (!read_wide_arguments(wide_arguments)) return fail(err, "无法读取命令行", kBadUsage);
    Arguments parsed;
    bool parsed_ok = parse_arguments(wide_arguments, parsed);
    Options& options = parsed.options;
    if (parsed.unicode) {
        out.use_unicode();
        err.use_unicode();
    }
    if (!parsed_ok) return fail(err, parsed.error, kBadUsage, parsed.quoted);
    Text error;
    if (options.command == Command::help) {
        out.write_text(out.own(usage_text()));
        return kAllDone;
    }
    if (options.command == Command::version) {
        out.write_text("velmora-cli " VELMORA_VERSION_TEXT "\n");
        return kAllDone;
    }

    if (options.command == Command::undo) {
        std::wstring path;
        std::string bytes;
        if (!wide_of_wtf8(options.journal_to_undo, path) || !read_whole_file(path, bytes))
            return fail_on_journal(err, "无法读取日志：", options.journal_to_undo, kCannotGoOn);
        JournalContents journal = read_journal(bytes);
        if (!journal.is_journal)
            return fail_on_journal(err, "不是 Velmora 的日志：", options.journal_to_undo,
                                   kCannotGoOn);
        // The journal's paths say how to reach them, and how to show them.
        std::unique_ptr<FileSystem> fs;
        if (journal.texts == TextWalk::wtf8) {
            out.use_unicode();
            err.use_unicode();
            fs = std::make_unique<Win32UnicodeFileSystem>(
                Win32UnicodeFileSystem::NewPaths::found_before);
        } else {
            fs = std::make_unique<Win32FileSystem>();
        }
        std::unique_ptr<Reporter> reporter = reporter_for(options, out, err);
        if (journal.unread_bytes > 0) {
            err.write_text(err.own("velmora-cli: 警告：日志在第 " +
                                   std::to_string(journal.whole_lines) +
                                   " 行之后已损坏或不完整，只按之前完整的记录撤销\n"));
        }
        return undo_journal(*fs, journal, options.apply, *reporter);
    }

    std::unique_ptr<FileSystem> fs;
    Text folder;
    if (options.unicode) {
        fs = std::make_unique<Win32UnicodeFileSystem>();
        if (!full_unicode_folder(options.folder, folder, error)) return fail(err, error, kBadUsage);
    } else {
        fs = std::make_unique<Win32FileSystem>();
        if (!full_folder(options.folder, folder, error)) return fail(err, error, kBadUsage);
    }
    std::unique_ptr<Reporter> reporter = reporter_for(options, out, err);
    if (options.command == Command::scan) {
        return scan_files(*fs, folder, options.pattern, options.subfolders, *reporter);
    }
    RenameRequest request{folder,
                          options.pattern,
                          options.subfolders,
                          options.command == Command::suffix ? Rule::suffix : Rule::prefix,
                          options.tag,
                          options.filter,
                          options.unicode ? TextWalk::wtf8 : TextWalk::code_page};
    if (!options.apply) return preview_renames(*fs, request, *reporter);

    // The journal is made after the scan, so that it never lists itself.
    ListedFiles listed = list_files(*fs, request);
    std::unique_ptr<JournalFile> journal;
    if (options.new_journal_given) {
        std::wstring path;
        if (wide_of_wtf8(options.new_journal, path)) journal = JournalFile::create(path);
        if (!journal) {
            return fail_on_journal(err, "无法新建日志（已存在，或无法写入）：", options.new_journal,
                                   kCannotGoOn);
        }
    } else {
        journal = JournalFile::create_default();
        if (!journal)
            return fail(err, "无法在 %LOCALAPPDATA%\\Velmora\\journals 中新建日志", kCannotGoOn);
    }
    reporter->journal(journal->path());
    SystemClock clock;
    int status = apply_renames(*fs, request, listed, *journal, *reporter, clock);
    if (status == kCannotGoOn)
        fail(err, "日志无法写入或无法写到磁盘上；此后没有再更名", kCannotGoOn);
    return status;
}

}  // namespace
}  // namespace velmora::cli

int main() {
    velmora::limit_dll_search_to_system();
    velmora::cli::Stream out(STD_OUTPUT_HANDLE);
    velmora::cli::Stream err(STD_ERROR_HANDLE);
    int status = velmora::cli::run(out, err);
    out.flush();
    err.flush();
    return status;
}
