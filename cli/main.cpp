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
#include "core/pattern.h"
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
    UsageError error;      // for bad usage
    bool unicode = false;  // --unicode was given
};
bool refuse_argument(Arguments& parsed, std::size_t number) {
    parsed.error = UsageError{Message::argument_not_exact, Text(), number};
    return false;
}

bool parse_arguments(const std::vector<Text>& exact, const std::vector<std::wstring>& wide,
                     Arguments& parsed) {
    Options& options = parsed.options;
    bool ok = parse_options(exact, options, parsed.error);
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
    if (!parse_options(arguments, options, parsed.error)) return false;
    for (const Text* field : {&options.folder, &options.pattern, &options.tag, &options.filter,
                              &options.find, &options.with}) {
        if (marked && *field == kJournalMark) return refuse_argument(parsed, marked);
    }
    options.journal_to_undo = journals.journal_to_undo;
    options.new_journal = journals.new_journal;
    return true;
}

// The language of every message: --lang, else the environment's
// VELMORA_LANG, else Chinese where the user's display language is Chinese
// (any region) and English everywhere else. False, with the error, for a
// language that names neither.
bool choose_language(const Arguments& parsed, bool parsed_ok, const std::vector<Text>& exact,
                     Language& language, UsageError& error) {
    if (!parsed_ok && parsed.error.message == Message::unknown_language) {
        error = parsed.error;
        return false;
    }
    std::optional<Language> named =
        parsed_ok ? parsed.options.language : language_of_arguments(exact);
    if (named) {
        language = *named;
        return true;
    }
    wchar_t value[64];
    DWORD length = GetEnvironmentVariableW(L"VELMORA_LANG", value, 64);
    if (length > 0) {
        std::wstring wide = length < 64 ? std::wstring(value, length) : std::wstring(L"...");
        named = language_named(wtf8_of_wide(wide));
        if (!named) {
            // Quoted in the kind of text the error stream takes.
            Text shown = wtf8_of_wide(wide);
            if (!parsed.unicode) narrow_for_showing(wide.data(), wide.size(), shown);
            error = UsageError{Message::unknown_language_in_environment, shown};
            return false;
        }
        language = *named;
        return true;
    }
    language = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::chinese
                                                                         : Language::english;
    return true;
}

// A relative folder is taken against the console's current folder, and made
// full so that the journal holds full paths. A full one stays as typed.
bool full_folder(const Text& folder, Text& full, Message& error) {
    if (root_length(folder) > 0) {
        full = folder;
        return true;
    }
    std::wstring wide;
    // An empty folder is the root of the current drive, as in the window.
    if (!widen_exactly(folder.empty() ? Text("\\") : folder, wide) ||
        (wide = full_path(wide)).empty() || !narrow_exactly(wide, full)) {
        error = Message::current_folder_not_exact;
        return false;
    }
    return true;
}

// The folder of --unicode, resolved as the system resolves it (relative,
// "." and "..", "/", repeated separators); the names the walk then finds
// are kept exactly.
bool full_unicode_folder(const Text& folder, Text& full, Message& error) {
    std::wstring wide;
    if (!wide_of_wtf8(folder.empty() ? Text("\\") : folder, wide) ||
        (wide = full_path(wide)).empty()) {
        error = Message::no_full_folder;
        return false;
    }
    full = program_path(wide);
    return true;
}

// Which character (from 1) a unit stands in, as a person counts them: a
// surrogate pair is one character.
std::size_t character_number(std::u16string_view text, std::size_t unit) {
    std::size_t characters = 1;
    for (std::size_t i = 0; i < unit && i < text.size(); ++i) {
        bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                    text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) ++i;
        ++characters;
    }
    return characters;
}

// The message of a refused template.
Message template_message(TemplateError::Kind kind) {
    switch (kind) {
        case TemplateError::Kind::dollar:
            break;
        case TemplateError::Kind::group_in_literal:
            return Message::template_group_in_literal;
        case TemplateError::Kind::backslash:
            return Message::template_backslash;
        case TemplateError::Kind::number:
            return Message::template_number;
        case TemplateError::Kind::group_missing:
            return Message::template_group_missing;
        case TemplateError::Kind::name_missing:
            return Message::template_name_missing;
        case TemplateError::Kind::not_text:
            return Message::template_not_text;
    }
    return Message::template_dollar;
}

// JSON lines for --json, else the table of the command.
std::unique_ptr<Reporter> reporter_for(const Options& options, Language language, Stream& out,
                                       Stream& err) {
    if (options.json) return std::make_unique<JsonReporter>(out);
    TableReporter::Kind kind = TableReporter::Kind::scan;
    if (options.command == Command::undo) {
        kind = options.apply ? TableReporter::Kind::undo : TableReporter::Kind::undo_preview;
    } else if (options.command != Command::scan) {
        kind = options.apply ? TableReporter::Kind::run : TableReporter::Kind::preview;
    }
    return std::make_unique<TableReporter>(out, err, kind, language);
}

// A message of the program's, then the argument it quotes (in the stream's
// kind), converted as one text.
int fail(Stream& err, const Text& message, int status, const Text& quoted = Text()) {
    err.write_text(err.own("velmora-cli: " + message) + err.path(quoted) + "\n");
    return status;
}

// The same for a journal's path, in WTF-8 in both modes.
int fail_on_journal(Stream& err, const Text& message, const Text& path, int status) {
    if (err.unicode()) return fail(err, message, status, path);
    std::wstring wide;
    err.write_text(err.own("velmora-cli: " + message));
    if (!wide_of_wtf8(shown_argument(path), wide)) wide = wide_of(path, CP_UTF8);
    err.write_wide(wide + L"\n");
    return status;
}

int run(Stream& out, Stream& err) {
    std::vector<std::wstring> wide_arguments;
    bool read = read_wide_arguments(wide_arguments);
    // --unicode is found before any argument is converted: on the arguments
    // in WTF-8, which holds each exactly.
    std::vector<Text> exact;
    for (const std::wstring& argument : wide_arguments) exact.push_back(wtf8_of_wide(argument));
    Arguments parsed;
    bool parsed_ok = read && parse_arguments(exact, wide_arguments, parsed);
    Options& options = parsed.options;
    if (parsed.unicode) {
        out.use_unicode();
        err.use_unicode();
    }
    // The language first, so that even a bad usage message comes in it. A
    // language that names neither is told in both.
    Language language = Language::english;
    UsageError language_error;
    if (!choose_language(parsed, parsed_ok, exact, language, language_error)) {
        for (Language each : {Language::english, Language::chinese})
            fail(err, message_text(each, language_error.message).data(), kBadUsage,
                 language_error.quoted);
        return kBadUsage;
    }
    auto text = [language](Message key, std::initializer_list<std::string_view> arguments = {}) {
        return format_message(language, key, arguments);
    };
    if (!read) return fail(err, text(Message::command_line_unreadable), kBadUsage);
    if (!parsed_ok)
        return fail(err, text(parsed.error.message, {std::to_string(parsed.error.argument)}),
                    kBadUsage, parsed.error.quoted);
    if (options.command == Command::help) {
        out.write_text(out.own(text(Message::usage)));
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
            return fail_on_journal(err, text(Message::journal_unreadable), options.journal_to_undo,
                                   kCannotGoOn);
        JournalContents journal = read_journal(bytes);
        if (!journal.is_journal)
            return fail_on_journal(err, text(Message::not_a_journal), options.journal_to_undo,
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
        std::unique_ptr<Reporter> reporter = reporter_for(options, language, out, err);
        if (journal.unread_bytes > 0) {
            err.write_text(err.own(
                "velmora-cli: " +
                text(Message::journal_damaged, {std::to_string(journal.whole_lines)}) + "\n"));
        }
        return undo_journal(*fs, journal, options.apply, *reporter);
    }

    std::unique_ptr<FileSystem> fs;
    Text folder;
    Message folder_error = Message::no_full_folder;
    if (options.unicode) {
        fs = std::make_unique<Win32UnicodeFileSystem>();
        if (!full_unicode_folder(options.folder, folder, folder_error))
            return fail(err, text(folder_error), kBadUsage);
    } else {
        fs = std::make_unique<Win32FileSystem>();
        if (!full_folder(options.folder, folder, folder_error))
            return fail(err, text(folder_error), kBadUsage);
    }
    // replace's pattern and template are taken apart before anything is
    // listed: a refused one renames nothing.
    std::unique_ptr<Pattern> pattern;
    ReplaceRule rule;
    if (options.command == Command::replace) {
        std::u16string find, with;
        // Both are exact texts of the mode by now (the default mode refused
        // any other); a conversion that still fails renames nothing.
        if (!fs->utf16_of(options.find, find) || !fs->utf16_of(options.with, with))
            return fail(err, text(Message::argument_not_exact, {"--find/--with"}), kBadUsage);
        PatternError pattern_error;
        pattern = compile_pattern(find, {options.regex, options.ignore_case, options.first},
                                  pattern_error);
        if (!pattern) {
            return fail(err,
                        text(Message::pattern_refused,
                             {std::to_string(character_number(find, pattern_error.offset)),
                              pattern_error.message}),
                        kBadUsage);
        }
        TemplateError template_error;
        if (!parse_template(with, options.regex, rule.replacement, template_error) ||
            !check_groups(rule.replacement, pattern->capture_count(), pattern->group_names(),
                          template_error)) {
            return fail(err,
                        text(template_message(template_error.kind),
                             {std::to_string(character_number(with, template_error.offset))}),
                        kBadUsage);
        }
        rule.pattern = pattern.get();
        rule.scope = options.scope;
        rule.start = options.start;
        rule.step = options.step;
    }
    std::unique_ptr<Reporter> reporter = reporter_for(options, language, out, err);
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
    if (options.command == Command::replace) {
        request.replace = &rule;
        request.order = options.order;
    }
    if (!options.apply) return preview_renames(*fs, request, *reporter);

    // The journal is made after the scan, so that it never lists itself.
    ListedFiles listed = list_files(*fs, request);
    std::unique_ptr<JournalFile> journal;
    if (options.new_journal_given) {
        std::wstring path;
        if (wide_of_wtf8(options.new_journal, path)) journal = JournalFile::create(path);
        if (!journal) {
            return fail_on_journal(err, text(Message::journal_not_made), options.new_journal,
                                   kCannotGoOn);
        }
    } else {
        journal = JournalFile::create_default();
        if (!journal) return fail(err, text(Message::default_journal_not_made), kCannotGoOn);
    }
    reporter->journal(journal->path());
    SystemClock clock;
    int status = apply_renames(*fs, request, listed, *journal, *reporter, clock);
    if (status == kCannotGoOn) fail(err, text(Message::journal_not_written), kCannotGoOn);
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
