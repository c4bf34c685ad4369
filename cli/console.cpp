#include "cli/console.h"

#include <algorithm>
#include <cstdio>

#include "cli/codes.h"
#include "cli/options.h"
#include "core/wtf8.h"
#include "platform/win32/code_page.h"
#include "platform/win32/unicode_file_system.h"

namespace velmora::cli {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

void append_escaped(std::string& json, std::string_view utf8) {
    // Runs that need no escape are copied whole.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        json.append(utf8, copied, i - copied);
        copied = i + 1;
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json += escape;
        }
    }
    json.append(utf8, copied, std::string_view::npos);
}

// The same for a text that should be ASCII; false, with nothing written,
// when it is not.
bool append_escaped_ascii(std::string& json, std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    append_escaped(json, text);
    return true;
}

Message reason_message(RenameOutcome outcome, bool unicode) {
    switch (outcome) {
        case RenameOutcome::renamed:
        case RenameOutcome::failed:
            break;
        case RenameOutcome::exists:
            return Message::reason_exists;
        case RenameOutcome::no_folder:
            return Message::reason_no_folder;
        case RenameOutcome::too_long:
            return unicode ? Message::reason_too_long_unicode : Message::reason_too_long;
        case RenameOutcome::not_exact:
            return unicode ? Message::reason_not_exact_unicode : Message::reason_not_exact;
        case RenameOutcome::gone:
            return Message::reason_gone;
        case RenameOutcome::bad_name:
            return Message::reason_bad_name;
        case RenameOutcome::pattern_limit:
            return Message::reason_pattern_limit;
    }
    return Message::reason_failed;
}

// A text held in WTF-8 as UTF-8 for showing: a surrogate without its pair,
// and each byte that is no WTF-8 (a text that is no WTF-8 at all), as U+FFFD.
std::string utf8_shown(std::string_view wtf8) {
    if (is_wtf8(wtf8)) return utf8_for_showing(wtf8);
    return utf8_of(wide_of(std::string(wtf8), CP_UTF8));
}

}  // namespace

Stream::Stream(DWORD which) : handle_(GetStdHandle(which)) {
    DWORD mode;
    console_ =
        handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
}

void Stream::write(const std::string& text, UINT code_page) {
    if (!console_) {
        pending_ += text;
        if (pending_.size() >= kPiece) flush();
        return;
    }
    write_wide(wide_of(text, code_page));
}

void Stream::write_text(const std::string& text) {
    if (console_) {
        std::wstring wide;
        if (!wide_of_wtf8(text, wide)) wide = wide_of(text, CP_UTF8);
        return write_console(wide);
    }
    if (!unicode_) return write(text, CP_ACP);
    pending_ += utf8_shown(text);
    if (pending_.size() >= kPiece) flush();
}

std::string Stream::own(const std::string& text) const {
    // A console takes every character; a file or a pipe in the default mode
    // gets the system's code page, where the Chinese texts (--lang zh) under
    // another code page are shown as well as it can hold them.
    if (unicode_ || console_) return utf8_of_936(text);
    if (code_page_936_ || is_ascii(text)) return text;
    std::wstring wide = wide_of(text, 936);
    std::string ansi;
    narrow_for_showing(wide.data(), wide.size(), ansi);
    return ansi;
}

std::string Stream::path(std::string_view path) const {
    // On one line whatever a name holds: a control character (a line break
    // in a name made outside Windows, an escape that would colour a console)
    // is shown as \x and its digits.
    bool plain = std::none_of(path.begin(), path.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    Text shown = plain ? Text(path) : shown_argument(Text(path));
    if (unicode_ || !console_ || is_ascii(shown)) return shown;
    return utf8_of(wide_for_showing(shown));
}

std::string utf8_of_936(const std::string& text) {
    return is_ascii(text) ? text : utf8_of(wide_of(text, 936));
}

void Stream::write_wide(const std::wstring& text) {
    if (!console_ && unicode_) {
        pending_ += utf8_of(text);
        return;
    }
    if (!console_) {
        // Bytes for a file or a pipe, in the stream's one encoding: a
        // character the code page cannot hold is shown as '?', as the window
        // shows such names (--json gives the text exactly).
        std::string ansi;
        narrow_for_showing(text.data(), text.size(), ansi);
        pending_ += ansi;
        return;
    }
    write_console(text);
}

void Stream::write_console(const std::wstring& text) {
    DWORD written = 0;
    WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Stream::flush() {
    std::size_t at = 0;
    while (at < pending_.size()) {
        DWORD written = 0;
        if (!WriteFile(handle_, pending_.data() + at, static_cast<DWORD>(pending_.size() - at),
                       &written, nullptr) ||
            written == 0)
            break;  // a closed pipe: nobody reads on
        at += written;
    }
    pending_.clear();
}

std::string json_string(const Text& ansi, bool& valid) {
    valid = true;
    if (is_ascii(ansi)) {
        // ASCII is the same in the code page and in UTF-8.
        std::string json = "\"";
        append_escaped(json, ansi);
        return json + "\"";
    }
    std::wstring wide;
    valid = widen_exactly(ansi, wide);
    if (!valid) wide = wide_for_showing(ansi);
    return json_string(wide);
}

std::string json_string_wtf8(std::string_view wtf8, bool& valid) {
    valid = is_utf8(wtf8) && is_wtf8(wtf8);
    std::string json = "\"";
    append_escaped(json, valid ? std::string(wtf8) : utf8_shown(wtf8));
    return json + "\"";
}

std::string json_string(const std::wstring& wide) {
    std::string json = "\"";
    append_escaped(json, utf8_of(wide));
    return json + "\"";
}

void JsonReporter::journal(const std::wstring& path) {
    std::string line = "{\"journal\":";
    line += json_string(path);
    out_.write_utf8(line + "}\n");
}

void JsonReporter::append_path(const char* key, std::string_view path) {
    std::string& json = line_;
    std::size_t start = json.size();
    // The folder part's JSON is kept from the last path: a run's paths come
    // folder by folder.
    std::size_t name = path.rfind('\\') + 1;  // 0 without a backslash
    if (name != folder_.size() || path.compare(0, name, folder_) != 0) {
        folder_.assign(path, 0, name);
        folder_json_.clear();
        folder_ascii_ = is_ascii(folder_);
        if (folder_ascii_) append_escaped(folder_json_, folder_);
    }
    // ASCII is the same in the code page and in UTF-8.
    if (folder_ascii_) {
        json += '"';
        json += key;
        json += "\":\"";
        json += folder_json_;
        if (append_escaped_ascii(json, path.substr(name))) {
            json += '"';
            return;
        }
        json.resize(start);
    }
    json += '"';
    json += key;
    json += "\":";  // json_string brings its own quotes
    bool valid = true;
    Text text(path);
    json += out_.unicode() ? json_string_wtf8(path, valid) : json_string(text, valid);
    if (valid) return;
    json += ",\"";
    json += key;
    json += out_.unicode() ? "_wtf8_hex\":\"" : "_hex\":\"";
    append_hex(json, text);
    json += '"';
}

void JsonReporter::write_path_line(const char* key, const Text& path) {
    line_.assign(1, '{');
    append_path(key, path);
    line_ += "}\n";
    out_.write_utf8(line_);
}

void JsonReporter::found(const Text& path) {
    write_path_line("path", path);
}

void JsonReporter::folder_unreadable(const Text& folder) {
    write_path_line("unreadable_folder", folder);
}

void JsonReporter::file(const FileReport& report) {
    bool ok = report.outcome == RenameOutcome::renamed;
    // One buffer for every line: a run writes a line a file.
    std::string& line = line_;
    line.assign(1, '{');
    append_path("old", report.old_path);
    line += ',';
    append_path("new", report.new_path);
    line += ok ? ",\"ok\":true" : ",\"ok\":false";
    line += report.moves ? ",\"moves\":true" : ",\"moves\":false";
    line += ",\"reason\":";
    if (ok) {
        line += "null";
    } else {
        line += '"';
        line += reason_code(report.outcome);
        line += '"';
    }
    line += "}\n";
    out_.write_utf8(line);
}

void JsonReporter::summary(int files, int ok, int failed, bool applied) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "{\"summary\":{\"files\":%d,\"ok\":%d,\"failed\":%d,\"applied\":%s}}\n", files,
                  ok, failed, applied ? "true" : "false");
    out_.write_utf8(line);
}

std::string TableReporter::own(Stream& stream, Message key,
                               std::initializer_list<std::string_view> arguments) const {
    return stream.own(format_message(language_, key, arguments));
}

void TableReporter::journal(const std::wstring& path) {
    out_.write_text(own(out_, Message::journal_is));
    out_.write_wide(path);
    out_.write_text("\n");
}

void TableReporter::found(const Text& path) {
    out_.write_text(out_.path(path) + "\n");
}

void TableReporter::folder_unreadable(const Text& folder) {
    clear_progress();
    out_.flush();  // the lines before it first
    err_.write_text("velmora-cli: " + own(err_, Message::folder_unreadable) + err_.path(folder) +
                    "\n");
}

void TableReporter::file(const FileReport& report) {
    clear_progress();
    Message label = Message::label_failed;
    if (report.outcome == RenameOutcome::renamed) {
        label = report.nothing_to_do                 ? Message::label_in_place
                : report.old_path == report.new_path ? Message::label_unchanged
                : report.moves                       ? Message::label_moved
                                                     : Message::label_renamed;
    }
    std::string line = own(out_, label);
    line += "  ";
    line += out_.path(report.old_path);
    line += " -> ";
    line += out_.path(report.new_path);
    if (report.outcome != RenameOutcome::renamed) {
        Message reason = reason_message(report.outcome, out_.unicode());
        line += own(out_, Message::reason, {message_text(language_, reason)});
    }
    out_.write_text(line + "\n");
}

void TableReporter::summary(int files, int ok, int failed, bool applied) {
    clear_progress();
    bool undo = kind_ == Kind::undo || kind_ == Kind::undo_preview;
    Message key = applied ? (undo ? Message::summary_undo : Message::summary_run)
                          : (undo ? Message::summary_undo_preview : Message::summary_preview);
    out_.write_text(
        own(out_, key, {std::to_string(files), std::to_string(ok), std::to_string(failed)}) + "\n");
    out_.flush();
}

void TableReporter::progress(int done, int total) {
    if (!err_.is_console()) return;
    ULONGLONG now = GetTickCount64();
    if (now - started_ < 1000 || now - shown_ < 100) return;
    shown_ = now;
    out_.flush();
    std::string line =
        total > 0 ? own(err_, Message::progress_of, {std::to_string(done), std::to_string(total)})
                  : own(err_, Message::progress, {std::to_string(done)});
    err_.write_text("\r" + line);
    progress_shown_ = true;
}

void TableReporter::clear_progress() {
    if (!progress_shown_) return;
    err_.write_text("\r                                        \r");
    progress_shown_ = false;
}

}  // namespace velmora::cli
