// velmora-cli replace as a process on real folders under Wine: bad usage
// renames nothing, the preview predicts the run and both follow the rule in
// each order and mode, the two modes agree on names the code page holds, and
// a case-only rename is reported as the disk has it. (A killed run of
// replace is undone in CliOnRealFolders.ARunKilledHalfwayIsUndoneCompletely.)
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli_process.h"
#include "code_page_names.h"
#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "temp_tree.h"

namespace velmora::test_support {
namespace {

void set_written(const TempTree& tree, const std::wstring& name, ULONGLONG written) {
    FileHandle file(CreateFileW((tree.root() + L"\\" + name).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    ASSERT_TRUE(file);
    // Days apart, from 2020 on: far from any time the file system rounds.
    ULONGLONG time = 132223104000000000ULL + written * 864000000000ULL;
    FILETIME at{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    ASSERT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &at));
}

const std::wstring kLimit = std::wstring(40, L'a') + L"b.txt";

// The tree of the rule's own outcomes, each file with its last-write time;
// the folder 5.txt takes that name outside the batch.
void make(TempTree& tree) {
    const std::pair<std::wstring, ULONGLONG> files[] = {
        {L"1.txt", 10},     {L"2.txt", 20},    {L"s10.txt", 5}, {L"S3.txt", 30},
        {L"notes.txt", 40}, {L"COMx.txt", 50}, {kLimit, 60},    {L"\u7167\u7247x.jpg", 70},
    };
    for (const auto& [name, written] : files) {
        tree.file(name, utf8_of(name));
        set_written(tree, name, written);
    }
    tree.folder(L"5.txt");
}

// One file of a report: its new name and reason, by its old name.
struct Outcome {
    std::wstring old_name, new_name;
    std::string reason;  // "null" when renamed
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::vector<Outcome> outcomes(const TempTree& tree, const std::string& out) {
    std::vector<Outcome> found;
    for (const Json& line : file_lines(out)) {
        found.push_back({below(tree.root(), line.at("old")), below(tree.root(), line.at("new")),
                         line.at("reason")});
    }
    return found;
}

// The arguments with --apply and a journal in journals.
std::vector<std::wstring> applied(std::vector<std::wstring> arguments, const TempTree& journals) {
    arguments.insert(arguments.end(), {L"--apply", L"--journal", journals.root() + L"\\j"});
    return arguments;
}

std::vector<std::wstring> replace_arguments(const TempTree& tree, const wchar_t* order,
                                            bool unicode) {
    std::vector<std::wstring> arguments = {L"replace", tree.root(),
                                           L"--find",  L"^s?\\d+$|x$|^(a+)+$",
                                           L"--regex", L"--ignore-case",
                                           L"--with",  L"{n}",
                                           L"--start", L"2",
                                           L"--sort",  order,
                                           L"--json"};
    if (unicode) arguments.push_back(L"--unicode");
    return arguments;
}

TEST(CliReplace, ThePreviewIsTheRunAndTheRuleInEveryOrderAndMode) {
    const std::wstring photo = L"\u7167\u7247x.jpg", photo7 = L"\u7167\u72477.jpg";
    struct Case {
        const wchar_t* order;
        std::vector<Outcome> expected;  // in run order; empty: the walk's order
    } cases[] = {
        {L"natural",
         {{L"1.txt", L"2.txt", "exists"},
          {L"2.txt", L"3.txt", "null"},
          {kLimit, kLimit, "pattern-limit"},
          {L"COMx.txt", L"COM4.txt", "bad-name"},
          {L"notes.txt", L"notes.txt", "null"},
          {L"S3.txt", L"5.txt", "exists"},
          {L"s10.txt", L"6.txt", "null"},
          {photo, photo7, "null"}}},
        {L"modified",
         {{L"s10.txt", L"2.txt", "exists"},
          {L"1.txt", L"3.txt", "null"},
          {L"2.txt", L"4.txt", "null"},
          {L"S3.txt", L"5.txt", "exists"},
          {L"notes.txt", L"notes.txt", "null"},
          {L"COMx.txt", L"COM6.txt", "bad-name"},
          {kLimit, kLimit, "pattern-limit"},
          {photo, photo7, "null"}}},
        {L"listed", {}},
    };
    for (bool unicode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(utf8_of(c.order) + (unicode ? ", --unicode" : ", default mode"));
            TempTree tree;
            make(tree);
            const auto files_before = tree.all_files();
            TempTree journals(TempTree::Where::local_disk);
            std::vector<std::wstring> arguments = replace_arguments(tree, c.order, unicode);
            CliResult preview = run_cli(arguments);
            EXPECT_EQ(preview.status, 1u) << preview.err;
            EXPECT_EQ(tree.all_files(), files_before) << "a preview renamed something";
            CliResult run = run_cli(applied(arguments, journals));
            EXPECT_EQ(run.status, 1u) << run.err;
            std::vector<Outcome> predicted = outcomes(tree, preview.out),
                                 done = outcomes(tree, run.out);
            EXPECT_EQ(predicted, done);
            if (!c.expected.empty()) {
                EXPECT_EQ(done, c.expected);
            } else {
                // The walk's order, whatever it is here: the numbers follow
                // it, from 2, one a file matched.
                int next = 2;
                for (const Outcome& file : done) {
                    if (file.old_name == L"notes.txt" || file.old_name == kLimit) continue;
                    EXPECT_NE(file.new_name.find(std::to_wstring(next++)), std::wstring::npos)
                        << utf8_of(file.new_name);
                }
                EXPECT_EQ(next, 8);
            }
            // On the disk, as reported.
            for (const Outcome& file : done) {
                if (file.reason == "null") {
                    EXPECT_TRUE(tree.exists(file.new_name));
                }
            }
            CliResult undone = run_cli({L"undo", journals.root() + L"\\j", L"--apply"});
            EXPECT_EQ(undone.status, 0u) << undone.err;
            EXPECT_EQ(tree.all_files(), files_before);
        }
    }
}

// A pattern or a template that is refused stops the command before anything
// is listed: exit 2, one line naming the argument, nothing renamed.
TEST(CliReplace, BadUsageIsRefusedBeforeAnythingIsListed) {
    TempTree tree;
    tree.file(L"a1.txt", "a");
    const auto files_before = tree.all_files();
    struct Case {
        const char* label;
        std::vector<std::wstring> more;
        const char* named;  // what the line must name
    } cases[] = {
        {"a pattern that does not compile", {L"--find", L"(a", L"--regex"}, "--find"},
        {"a lone surrogate in the pattern",
         {L"--find", std::wstring(1, wchar_t(0xD800)), L"--unicode"},
         "--find"},
        {"$ before anything else", {L"--find", L"a", L"--with", L"$x"}, "--with"},
        {"$ at the end", {L"--find", L"a", L"--with", L"a$"}, "--with"},
        {"a group in literal mode", {L"--find", L"a", L"--with", L"$1"}, "--with"},
        {"a group the pattern lacks", {L"--find", L"(a)", L"--regex", L"--with", L"$12"}, "${1}2"},
        {"a name the pattern lacks",
         {L"--find", L"(?<x>a)", L"--regex", L"--with", L"${y}"},
         "--with"},
        {"a backslash before anything else", {L"--find", L"a", L"--with", L"\\n"}, "--with"},
        {"a backslash at the end", {L"--find", L"a", L"--with", L"a\\"}, "--with"},
        {"{n: without a width", {L"--find", L"a", L"--with", L"{n:x}"}, "--with"},
        {"{n: with a width of 0", {L"--find", L"a", L"--with", L"{n:0}"}, "--with"},
        {"a start that is no number",
         {L"--find", L"a", L"--start", L"x"},
         "number (a minus sign, then at most 9 digits): x"},
        {"a step of ten digits", {L"--find", L"a", L"--step", L"1234567890"}, ": 1234567890"},
        {"a scope that is none", {L"--find", L"a", L"--in", L"folder"}, "--in"},
        {"an order that is none", {L"--find", L"a", L"--sort", L"size"}, "--sort"},
        {"no --find", {L"--with", L"b"}, "--find"},
        {"an empty --find", {L"--find", L""}, "--find"},
        {"--tag is not replace's", {L"--find", L"a", L"--tag", L"b"}, "--tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::wstring> arguments = {L"replace", tree.root(), L"--apply", L"--lang",
                                               L"en"};
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        CliResult result = run_cli(arguments);
        EXPECT_EQ(result.status, 2u);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(tree.all_files(), files_before);
    }
}

// On names the code page holds, and results it holds, the two modes give
// the same outcomes and leave the same tree: seeded draws of names, of a
// literal text or a class to find, and of a template with numbers and case.
TEST(CliReplace, BothModesAgreeOnNamesTheCodePageHolds) {
    const wchar_t* const finds[] = {L"[0-9]+", L"\\w", L"(.)\\1", L"\\.", L"^.", L".$"};
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CodePageNames names(seed);
        std::vector<std::wstring> files;
        std::set<std::wstring> keys;  // a name drawn twice, in any case, is drawn again
        while (files.size() < 12) {
            std::wstring file = L"f" + names.name(6);
            if (files.size() % 3 == 1) file = L"D" + names.folder_name(4) + L"\\" + file;
            std::wstring key = file;
            CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
            if (keys.insert(key).second) files.push_back(file);
        }
        bool regex = seed % 2;
        std::wstring find = regex ? finds[seed % std::size(finds)] : L"";
        while (find.empty()) find = names.text(2);  // an empty --find is refused
        std::wstring with = names.text(2) + (seed % 3 ? L"{n:2}" : L"\\U$0");
        const wchar_t* scope = seed % 3 == 0 ? L"name" : L"stem";
        TempTree in_code_page, in_unicode;
        for (const std::wstring& file : files) {
            in_code_page.file(file, utf8_of(file));
            in_unicode.file(file, utf8_of(file));
        }
        std::map<std::wstring, Outcome> found[2];
        for (int unicode = 0; unicode < 2; ++unicode) {
            TempTree& tree = unicode ? in_unicode : in_code_page;
            TempTree journals(TempTree::Where::local_disk);
            std::vector<std::wstring> arguments = {L"replace",      tree.root(), L"--find", find,
                                                   L"--with",       with,        L"--in",   scope,
                                                   L"--subfolders", L"--json"};
            if (regex) arguments.push_back(L"--regex");
            if (unicode) arguments.push_back(L"--unicode");
            CliResult run = run_cli(applied(arguments, journals));
            EXPECT_NE(run.status, 2u) << run.err;
            for (const Outcome& file : outcomes(tree, run.out))
                found[unicode][file.old_name] = file;
        }
        EXPECT_EQ(found[0].size(), files.size());
        EXPECT_EQ(found[0], found[1]) << "find " << utf8_of(find) << ", with " << utf8_of(with);
        EXPECT_EQ(in_code_page.all_files(), in_unicode.all_files());
    }
}

// A rename that changes only the case: reported as the disk then has it.
// Windows changes the case; Wine keeps the old one, and the run says so.
TEST(CliReplace, ACaseOnlyRenameIsReportedAsTheDiskHasIt) {
    for (bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "--unicode" : "default mode");
        TempTree tree;
        tree.file(L"Photo.JPG", "p");
        TempTree journals(TempTree::Where::local_disk);
        std::vector<std::wstring> arguments = {L"replace",   tree.root(), L"--find", L".+",
                                               L"--regex",   L"--with",   L"\\L$0",  L"--in",
                                               L"extension", L"--json"};
        if (unicode) arguments.push_back(L"--unicode");
        CliResult run = run_cli(applied(arguments, journals));
        std::vector<Outcome> done = outcomes(tree, run.out);
        ASSERT_EQ(done.size(), 1u) << run.out << run.err;
        EXPECT_EQ(done[0].new_name, L"Photo.jpg");
        std::vector<std::wstring> files = tree.all_files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(done[0].reason == "null", files[0] == L"Photo.jpg") << utf8_of(files[0]);
        EXPECT_EQ(run.status, done[0].reason == "null" ? 0u : 1u);
    }
}

}  // namespace
}  // namespace velmora::test_support
