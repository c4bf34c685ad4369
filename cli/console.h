#pragma once
// The console program's output: tables for a person, JSON lines for scripts.
// A console gets wide text (WriteConsoleW), so that a console whose code page
// is not 936 still shows the names and the Chinese words right; a file or a
// pipe gets one encoding a stream: ANSI for the table (UTF-8 with --unicode),
// UTF-8 for JSON.
//
// With --unicode, paths are WTF-8 and the program's own texts, written in
// code page 936, are converted from 936 whatever the system's code page.
#include <windows.h>

#include <string>

#include "cli/messages.h"
#include "cli/reporter.h"

namespace velmora::cli {

class Stream {
public:
    explicit Stream(DWORD which);
    virtual ~Stream() { flush(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool is_console() const { return console_; }
    // Texts from then on are WTF-8 (--unicode), not ANSI.
    void use_unicode() { unicode_ = true; }
    bool unicode() const { return unicode_; }
    // A text of the stream's own kind: WTF-8 on a console and with --unicode
    // (exact on a console, UTF-8 in a file, a surrogate without its pair
    // shown as U+FFFD), else ANSI. What goes into one is made by own() and
    // path().
    void write_text(const std::string& text);
    // The program's own text (code page 936, or ASCII) in the stream's kind.
    std::string own(const std::string& text) const;
    // A path or an argument of the mode (ANSI, or WTF-8 with --unicode) in
    // the stream's kind, on one line (control characters as \x escapes).
    std::string path(std::string_view path) const;
    void write_ansi(const std::string& text) { write(text, CP_ACP); }
    void write_utf8(const std::string& text) { write(text, CP_UTF8); }
    void write_wide(const std::wstring& text);
    void flush();

protected:
    // A stream on a handle, told whether it is a console (a test's stand-in
    // for one, where Wine gives none that works).
    Stream(HANDLE handle, bool console) : handle_(handle), console_(console) {}
    // What a console is given: UTF-16, through WriteConsoleW.
    virtual void write_console(const std::wstring& text);

private:
    void write(const std::string& text, UINT code_page);

    HANDLE handle_;
    bool console_;
    bool unicode_ = false;
    bool code_page_936_ = GetACP() == 936;  // the program's own texts need no converting
    std::string pending_;                   // for a file or a pipe: written in large pieces
};

// A text of the code page as a JSON string in UTF-8. Bytes that are no
// character of the code page become U+FFFD; valid is then false.
std::string json_string(const Text& ansi, bool& valid);
// A UTF-16 text as a JSON string.
std::string json_string(const std::wstring& wide);

// A WTF-8 text as a JSON string (UTF-8; a surrogate without its pair, or bytes
// that are no WTF-8, as U+FFFD); valid is false when it is not UTF-8.
std::string json_string_wtf8(std::string_view wtf8, bool& valid);

// The program's own text (code page 936) as UTF-8, whatever the system's code
// page.
std::string utf8_of_936(const std::string& text);

// One JSON object a line. With --unicode, a path that is no UTF-8 comes with
// its exact bytes in <field>_wtf8_hex.
class JsonReporter : public Reporter {
public:
    explicit JsonReporter(Stream& out) : out_(out) {}
    void journal(const std::wstring& path) override;
    void found(const Text& path) override;
    void folder_unreadable(const Text& folder) override;
    void file(const FileReport& report) override;
    void summary(int files, int ok, int failed, bool applied) override;

private:
    // "key": value for a path, with key_hex beside it when the path is not a
    // valid text of the code page.
    void append_path(const char* key, std::string_view path);
    // A line with one path and nothing else.
    void write_path_line(const char* key, const Text& path);

    Stream& out_;
    std::string line_;
    // The folder part of the last path, whether it is ASCII, and then its
    // JSON form: a run's paths come folder by folder.
    std::string folder_, folder_json_;
    bool folder_ascii_ = true;
};

// A table a person can read, in the language chosen; progress on the error
// stream when it is a console and the run takes longer than a second.
class TableReporter : public Reporter {
public:
    enum class Kind { scan, preview, run, undo_preview, undo };
    TableReporter(Stream& out, Stream& err, Kind kind, Language language)
        : out_(out), err_(err), kind_(kind), language_(language) {}
    void journal(const std::wstring& path) override;
    void found(const Text& path) override;
    void folder_unreadable(const Text& folder) override;
    void file(const FileReport& report) override;
    void summary(int files, int ok, int failed, bool applied) override;
    void progress(int done, int total) override;

private:
    void clear_progress();
    // A message in the language chosen, in the stream's kind of text.
    std::string own(Stream& stream, Message key,
                    std::initializer_list<std::string_view> arguments = {}) const;

    Stream& out_;
    Stream& err_;
    Kind kind_;
    Language language_;
    ULONGLONG started_ = GetTickCount64();
    ULONGLONG shown_ = 0;
    bool progress_shown_ = false;
};

}  // namespace velmora::cli
