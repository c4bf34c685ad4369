// velmora-cli: the window's scan and renames from a console, with a preview
// that predicts the run, a journal and undo. See --help.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <shellapi.h>

#include <memory>
#include <vector>

#include "cli/console.h"
#include "cli/journal_file.h"
#include "cli/options.h"
#include "cli/runs.h"
#include "cli/system_clock.h"
#include "platform/path_root.h"
#include "platform/win32/code_page.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/whole_file.h"
#include "platform/win32/win32_file_system.h"
#include "velmora_version.h"

namespace velmora::cli {
namespace {

// The arguments as typed, converted exactly to the code page. The C
// runtime's own argv is best-fit mapped: a character outside the code page
// could arrive as a quote, a backslash or a dot.
bool read_arguments(std::vector<Text>& arguments, Text& error) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        error = "无法读取命令行";
        return false;
    }
    bool ok = true;
    for (int i = 1; i < count && ok; ++i) {
        Text argument;
        if (!narrow_exactly(std::wstring(wide[i]), argument)) {
            error = "第 " + std::to_string(i) + " 个参数含有代码页无法准确表示的字符";
            ok = false;
        }
        arguments.push_back(argument);
    }
    LocalFree(wide);
    return ok;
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
        error = "当前文件夹无法在代码页中准确表示：请给出完整的文件夹路径";
        return false;
    }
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

int fail(Stream& err, const Text& message, int status) {
    err.write_ansi("velmora-cli: " + message + "\n");
    return status;
}

int run(Stream& out, Stream& err) {
    std::vector<Text> arguments;
    Options options;
    Text error;
    if (!read_arguments(arguments, error) || !parse_options(arguments, options, error))
        return fail(err, error, kBadUsage);
    if (options.command == Command::help) {
        out.write_ansi(usage_text());
        return kAllDone;
    }
    if (options.command == Command::version) {
        out.write_ansi("velmora-cli " VELMORA_VERSION_TEXT "\n");
        return kAllDone;
    }

    Win32FileSystem fs;
    std::unique_ptr<Reporter> reporter = reporter_for(options, out, err);

    if (options.command == Command::undo) {
        std::wstring path;
        std::string bytes;
        if (!widen_exactly(options.journal_to_undo, path) || !read_whole_file(path, bytes))
            return fail(err, "无法读取日志：" + shown_argument(options.journal_to_undo),
                        kCannotGoOn);
        JournalContents journal = read_journal(bytes);
        if (!journal.is_journal)
            return fail(err, "不是 Velmora 的日志：" + shown_argument(options.journal_to_undo),
                        kCannotGoOn);
        if (journal.unread_bytes > 0) {
            err.write_ansi("velmora-cli: 警告：日志在第 " + std::to_string(journal.whole_lines) +
                           " 行之后已损坏或不完整，只按之前完整的记录撤销\n");
        }
        return undo_journal(fs, journal, options.apply, *reporter);
    }

    Text folder;
    if (!full_folder(options.folder, folder, error)) return fail(err, error, kBadUsage);
    if (options.command == Command::scan) {
        return scan_files(fs, folder, options.pattern, options.subfolders, *reporter);
    }
    RenameRequest request{folder,
                          options.pattern,
                          options.subfolders,
                          options.command == Command::suffix ? Rule::suffix : Rule::prefix,
                          options.tag,
                          options.filter};
    if (!options.apply) return preview_renames(fs, request, *reporter);

    // The journal is made after the scan, so that it never lists itself.
    ListedFiles listed = list_files(fs, request);
    std::unique_ptr<JournalFile> journal;
    if (options.new_journal_given) {
        std::wstring path;
        if (widen_exactly(options.new_journal, path)) journal = JournalFile::create(path);
        if (!journal) {
            return fail(
                err, "无法新建日志（已存在，或无法写入）：" + shown_argument(options.new_journal),
                kCannotGoOn);
        }
    } else {
        journal = JournalFile::create_default();
        if (!journal)
            return fail(err, "无法在 %LOCALAPPDATA%\\Velmora\\journals 中新建日志", kCannotGoOn);
    }
    reporter->journal(journal->path());
    SystemClock clock;
    int status = apply_renames(fs, request, listed, *journal, *reporter, clock);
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
