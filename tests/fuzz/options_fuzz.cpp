// Takes any argument vector apart as velmora-cli does: the result is a
// command whose fields the arguments really gave, or bad usage with one line
// of message that no argument can break or colour (no line break, no other
// control character). Never a crash.
//
// Input: the arguments, separated by 0x00 (an argument never holds NUL).
// Byte values 0x01 to 0x08 at the start of an argument stand for the
// option names, so that the fuzzer meets them often.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"

namespace {

using velmora::cli::Command;
using velmora::cli::Options;

const char* const kWords[] = {"suffix",  "--tag",     "--filter", "--pattern",
                              "--apply", "--journal", "--json",   "--subfolders"};

[[noreturn]] void fail(const char* what, const std::vector<std::string>& arguments) {
    std::fprintf(stderr, "options: %s\narguments:", what);
    for (const std::string& argument : arguments) {
        std::fprintf(stderr, " [");
        for (unsigned char c : argument) std::fprintf(stderr, "%02x", c);
        std::fprintf(stderr, "]");
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

bool given(const std::vector<std::string>& arguments, const std::string& text) {
    for (const std::string& argument : arguments) {
        if (argument == text) return true;
    }
    return false;
}

void check(const std::vector<std::string>& arguments) {
    Options options;
    std::string error;
    if (!velmora::cli::parse_options(arguments, options, error)) {
        if (error.empty()) fail("bad usage without a message", arguments);
        for (unsigned char c : error) {
            if (c < 0x20 || c == 0x7F) fail("a control character in the message", arguments);
        }
        return;
    }
    // A command, and what it holds came from the arguments.
    if (arguments.empty()) fail("a command from no arguments", arguments);
    bool renames = options.command == Command::suffix || options.command == Command::prefix;
    if (renames && !given(arguments, "--tag")) fail("a rename without --tag", arguments);
    if (renames && !given(arguments, options.tag)) fail("a tag not given", arguments);
    if (options.command == Command::undo && !given(arguments, options.journal_to_undo))
        fail("a journal not given", arguments);
    if (options.command != Command::undo && options.command != Command::help &&
        options.command != Command::version && !given(arguments, options.folder))
        fail("a folder not given", arguments);
    if (options.apply && !given(arguments, "--apply")) fail("--apply not given", arguments);
    if (options.new_journal_given && !options.apply) fail("--journal without --apply", arguments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    if (size > 0) arguments.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else if (arguments.back().empty() && data[i] <= std::size(kWords)) {
            arguments.back() = kWords[data[i] - 1];
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    check(arguments);
    return 0;
}
