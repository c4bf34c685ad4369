#pragma once
// velmora-cli started as a process, as a script or a person would start it:
// the arguments as wide text on its command line, its output caught in files.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace velmora::test_support {

struct CliResult {
    DWORD status = 0;
    std::string out, err;  // the bytes written
};

// Runs velmora-cli.exe to its end, in folder when given.
CliResult run_cli(const std::vector<std::wstring>& arguments, const std::wstring& folder = L"");

// Starts velmora-cli.exe and gives its process handle (the caller closes it).
HANDLE start_cli(const std::vector<std::wstring>& arguments);

// Waits, up to two minutes, for a started velmora-cli to end: its exit
// status, or STILL_ACTIVE when it did not end.
DWORD exit_status(HANDLE process);

// One JSON object of a line, its values as text: strings decoded (UTF-8),
// true/false/null and numbers as written; a nested object's members under
// "outer.inner". Empty for a line that is no JSON object.
std::map<std::string, std::string> parse_json_line(const std::string& line);
using Json = std::map<std::string, std::string>;

// The JSON objects of --json's output, a line each (a line that is none
// fails the test); and of those, the lines of files (with an "old" path), in
// list order.
std::vector<Json> json_lines(const std::string& out);
std::vector<Json> file_lines(const std::string& out);

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text);

// A path of a JSON line below root (a tree's), as UTF-16; the test fails
// when it is not below it.
std::wstring below(const std::wstring& root, const std::string& utf8);

// Waits, up to a minute, until a running velmora-cli's journal holds more
// than the bytes given: some renames done, well before the last.
::testing::AssertionResult journalled(HANDLE process, const std::wstring& journal, DWORD bytes);

}  // namespace velmora::test_support
