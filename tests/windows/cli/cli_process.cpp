/*
 * Runs velmora-cli.exe as a child process and hands back what it did. run_cli sends its standard
 * output and error to inheritable temporary files, waits for it to end and reads both back.
 * start_cli starts it detached with both streams going to NUL, for tests that watch or kill the
 * process. Each argument is quoted so that CommandLineToArgvW splits the command line back into
 * the same strings. A small recursive reader flattens one JSON object per line into dotted keys
 * with text values, and json_lines and file_lines build on it.
 */
#include "cli_process.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "platform/win32/whole_file.h"

namespace velmora::test_support {
namespace {

// Quoted as CommandLineToArgvW takes it apart again: backslashes double only
// in front of a quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote gets every backslash before it doubled plus one to escape it: a\"b becomes
        // a\\\"b. Backslashes not followed by a quote stay as they are, so a\b is unchanged.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring command_line(const std::vector<std::wstring>& arguments) {
    std::wstring line = quoted(std::wstring(VELMORA_CLI_EXE_W));
    for (const std::wstring& argument : arguments) line += L" " + quoted(argument);
    return line;
}

HANDLE temp_file(std::wstring& path) {
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"cli", 0, name);
    path = name;
    // bInheritHandle is TRUE so the child gets this handle, since CreateProcessW is called with
    // bInheritHandles TRUE.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

HANDLE start(const std::vector<std::wstring>& arguments, const std::wstring& folder, HANDLE out,
             HANDLE err) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring line = command_line(arguments);
    // Detached: no console for it to wait for (its output goes to files).
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start velmora-cli.exe: error " << GetLastError();
        return nullptr;
    }
    // Only the thread handle is closed here; the caller owns the returned process handle.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Decodes one JSON value at text[at], advancing at; false on a syntax error.
bool value(const std::string& text, std::size_t& at, const std::string& key,
           std::map<std::string, std::string>& out);

bool string_value(const std::string& text, std::size_t& at, std::string& decoded) {
    if (text[at] != '"') return false;
    std::wstring wide;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] != '\\') {
            std::size_t start = at;
            while (at + 1 < text.size() && text[at + 1] != '"' && text[at + 1] != '\\') ++at;
            wide += wide_of_utf8(text.substr(start, at - start + 1));
            continue;
        }
        char escape = text[++at];
        if (escape == 'u') {
            wide += static_cast<wchar_t>(std::stoi(text.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else {
            wide += static_cast<wchar_t>(escape == 'n' ? '\n' : escape);
        }
    }
    if (at >= text.size()) return false;
    ++at;
    decoded = utf8_of(wide);
    return true;
}

bool object_value(const std::string& text, std::size_t& at, const std::string& prefix,
                  std::map<std::string, std::string>& out) {
    if (text[at] != '{') return false;
    ++at;
    while (at < text.size() && text[at] != '}') {
        std::string key;
        if (!string_value(text, at, key) || at >= text.size() || text[at] != ':') return false;
        ++at;
        // Nested keys join with dots: {"a":{"b":1}} stores "a.b" as "1".
        if (!value(text, at, prefix + key, out)) return false;
        if (at < text.size() && text[at] == ',') ++at;
    }
    if (at >= text.size()) return false;
    ++at;
    return true;
}

bool value(const std::string& text, std::size_t& at, const std::string& key,
           std::map<std::string, std::string>& out) {
    if (at >= text.size()) return false;
    if (text[at] == '{') return object_value(text, at, key + ".", out);
    if (text[at] == '"') return string_value(text, at, out[key]);
    // Numbers, true, false and null are kept as written, up to the next comma or brace: "ok":true}
    // stores "true".
    std::size_t end = text.find_first_of(",}", at);
    if (end == std::string::npos) return false;
    out[key] = text.substr(at, end - at);
    at = end;
    return true;
}

}  // namespace

CliResult run_cli(const std::vector<std::wstring>& arguments, const std::wstring& folder) {
    CliResult result;
    std::wstring out_path, err_path;
    {
        FileHandle out(temp_file(out_path)), err(temp_file(err_path));
        FileHandle process(start(arguments, folder, out.get(), err.get()));
        if (process) {
            // Waits at most 120000 ms. A process that is still running reports STILL_ACTIVE as its
            // status.
            WaitForSingleObject(process.get(), 120000);
            GetExitCodeProcess(process.get(), &result.status);
        }
        // The files are read while their handles are still open. Leaving the block closes them, so
        // the DeleteFileW calls below can remove the files.
        EXPECT_TRUE(read_whole_file(out.get(), result.out));
        EXPECT_TRUE(read_whole_file(err.get(), result.err));
    }
    DeleteFileW(out_path.c_str());
    DeleteFileW(err_path.c_str());
    return result;
}

HANDLE start_cli(const std::vector<std::wstring>& arguments) {
    FileHandle null_out(
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    // CreateFileW was given no security attributes, so its handle is not inheritable until this
    // flag is set. The child keeps its own copy after null_out closes.
    SetHandleInformation(null_out.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return start(arguments, L"", null_out.get(), null_out.get());
}

DWORD exit_status(HANDLE process) {
    DWORD status = STILL_ACTIVE;
    // On a timeout or a failed wait, STILL_ACTIVE is returned unchanged.
    if (WaitForSingleObject(process, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &status);
    return status;
}

std::map<std::string, std::string> parse_json_line(const std::string& line) {
    std::map<std::string, std::string> out;
    std::size_t at = 0;
    // The object must end exactly at the end of the line, so "{}x" gives an empty map. An empty
    // object "{}" also gives an empty map, the same as a failure.
    if (line.empty() || !object_value(line, at, "", out) || at != line.size()) return {};
    return out;
}

std::vector<Json> json_lines(const std::string& out) {
    std::vector<Json> lines;
    for (const std::string& line : lines_of(out)) {
        lines.push_back(parse_json_line(line));
        EXPECT_FALSE(lines.back().empty()) << "not a JSON object: " << line;
    }
    return lines;
}

std::vector<Json> file_lines(const std::string& out) {
    std::vector<Json> files;
    for (Json& line : json_lines(out)) {
        if (line.count("old")) files.push_back(std::move(line));
    }
    return files;
}

std::wstring below(const std::wstring& root, const std::string& utf8) {
    std::wstring path = wide_of_utf8(utf8);
    EXPECT_EQ(path.compare(0, root.size() + 1, root + L"\\"), 0) << utf8;
    // std::min keeps substr from throwing when the path is shorter than root plus its separator.
    // The failure is already recorded by the check above.
    return path.substr(std::min(path.size(), root.size() + 1));
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        // A CRLF line loses its \r.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // A last line with no newline is still kept; empty text gives no lines.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

::testing::AssertionResult journalled(HANDLE process, const std::wstring& journal, DWORD bytes) {
    for (ULONGLONG limit = GetTickCount64() + 60000;;) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // Only the low 32 bits of the size are compared with bytes.
        if (GetFileAttributesExW(journal.c_str(), GetFileExInfoStandard, &data) &&
            data.nFileSizeLow > bytes)
            return ::testing::AssertionSuccess();
        if (GetTickCount64() > limit) return ::testing::AssertionFailure() << "no journal written";
        // The 2 ms wait is both the polling interval and the check that the process has not
        // already ended.
        if (WaitForSingleObject(process, 2) != WAIT_TIMEOUT)
            return ::testing::AssertionFailure() << "the run ended before that";
    }
}

}  // namespace velmora::test_support
