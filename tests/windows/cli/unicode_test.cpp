// velmora-cli --unicode as a process on real folders under Wine: every name
// exactly (emoji, Korean, Arabic, combining marks, best-fit look-alikes),
// names ending in a dot or a space reached as they are, paths past 259
// characters, the preview predicting the run, undo from the journal, and the
// two modes agreeing on every tree that the code page holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>

#include "cli_process.h"
#include "code_page_names.h"
#include "core/rename.h"
#include "platform/exact_parts.h"
#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "platform/win32/whole_file.h"
#include "temp_tree.h"

namespace velmora::test_support {
namespace {

std::string first_line_of(const std::wstring& file) {
    std::string bytes;
    EXPECT_TRUE(read_whole_file(file, bytes));
    return bytes.substr(0, bytes.find('\n'));
}

const std::wstring kLong(100, L'L');

TEST(CliUnicode, ThePreviewPredictsEveryNameAsTheRunThenDoesItAndUndoTakesItBack) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    // Each file: its name, and the new name the run gives it, or the reason
    // it has none (suffix, tag TAG, filter @).
    struct Case {
        std::wstring name, renamed_to;
        const char* reason;
    } cases[] = {
        {L"\U0001F600.txt", L"\U0001F600TAG.txt", "null"},
        {L"\uD55C\uAE00.txt", L"\uD55C\uAE00TAG.txt", "null"},
        {L"\u0645\u0631\u062D\u0628\u0627.txt", L"\u0645\u0631\u062D\u0628\u0627TAG.txt", "null"},
        {L"e\u0301.txt", L"e\u0301TAG.txt", "null"},
        // Best-fit look-alikes: each file keeps its own name.
        {L"\u00a5.txt", L"\u00a5TAG.txt", "null"},
        {L"\uffe5.txt", L"\uffe5TAG.txt", "null"},
        {L"\u00ad.txt", L"\u00adTAG.txt", "null"},
        {L"-.txt", L"-TAG.txt", "null"},
        // Its new name is taken by a folder in another case, beyond ASCII.
        {L"\u03b1.txt", L"", "exists"},
        // The rules would make a name ending in a dot: refused.
        {L"a.", L"", "not-exact"},
        // No full stop in the path: the same name, renamed in place; a and
        // "a " side by side are two files.
        {L"a", L"a", "null"},
        {L"a ", L"a ", "null"},
        // A folder whose name ends in a dot is entered and keeps its name.
        {L"x.\\k.txt", L"x.\\kTAG.txt", "null"},
        // The filter makes a folder part "..".
        {L"@..@\\f.txt", L"", "not-exact"},
        // Paths past 260 and 400 characters.
        {L"d\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\g.txt",
         L"d\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\gTAG.txt", "null"},
        {L"d\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\h.txt",
         L"d\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\hTAG.txt", "null"},
        // A new name longer than 255 units.
        {std::wstring(251, L'n') + L".txt", L"", "too-long"},
    };
    for (const Case& c : cases) tree.file(c.name, utf8_of(c.name));
    tree.folder(L"\u0391TAG.txt");
    const auto files_before = tree.all_files();
    const auto contents_before = tree.all_contents();

    std::vector<std::wstring> arguments = {L"suffix",       tree.root(), L"--tag",
                                           L"TAG",          L"--filter", L"@",
                                           L"--subfolders", L"--json",   L"--unicode"};
    CliResult preview = run_cli(arguments);
    EXPECT_EQ(preview.status, 1u) << preview.err;
    EXPECT_EQ(tree.all_files(), files_before) << "the preview changed the tree";

    std::wstring journal = journals.root() + L"\\run.journal";
    arguments.insert(arguments.end(), {L"--apply", L"--journal", journal});
    CliResult run = run_cli(arguments);
    EXPECT_EQ(run.status, 1u) << run.err;
    EXPECT_EQ(first_line_of(journal).substr(0, 24), "velmora-journal 2 wtf-8 ");

    std::vector<Json> predicted = file_lines(preview.out), done = file_lines(run.out);
    ASSERT_EQ(predicted.size(), std::size(cases));
    ASSERT_EQ(done.size(), predicted.size());
    std::map<std::wstring, Json> by_name;
    for (std::size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(predicted[i]["old"]);
        for (const char* field : {"old", "new", "ok", "reason", "moves"})
            EXPECT_EQ(predicted[i][field], done[i][field]) << field;
        EXPECT_EQ(done[i].count("old_wtf8_hex") + done[i].count("new_wtf8_hex"), 0u);
        by_name[below(tree.root(), done[i]["old"])] = done[i];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8_of(c.name));
        ASSERT_EQ(by_name.count(c.name), 1u);
        EXPECT_EQ(by_name[c.name]["reason"], c.reason);
        const std::wstring& now = c.renamed_to.empty() ? c.name : c.renamed_to;
        EXPECT_EQ(tree.contents(now), utf8_of(c.name));
        if (!c.renamed_to.empty()) {
            EXPECT_EQ(below(tree.root(), by_name[c.name]["new"]), c.renamed_to);
        }
    }

    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time == 0 ? "undo" : "undo once more");
        CliResult undone = run_cli({L"undo", journal, L"--apply"});
        EXPECT_EQ(undone.status, 0u) << undone.err;
        EXPECT_EQ(tree.all_files(), files_before);
        EXPECT_EQ(tree.all_contents(), contents_before);
    }
}

// The issue's worked example of a name ending in a dot: the rules act on the
// whole path, so with the filter "." and no other full stop, t\a. becomes
// t\xa; beside it, a name ending in a space keeps it only where the rules
// leave it as found.
TEST(CliUnicode, NamesEndingInADotOrASpaceAreReachedAsTheyAre) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    tree.file(L"t\\a.", "dot");
    tree.file(L"s\\b ", "space");
    tree.file(L"s\\b", "plain");
    const auto files_before = tree.all_files();
    std::wstring journal = journals.root() + L"\\run.journal";
    CliResult run =
        run_cli({L"prefix", tree.root(), L"--tag", L"x", L"--filter", L".", L"--subfolders",
                 L"--unicode", L"--apply", L"--journal", journal, L"--json"});
    EXPECT_EQ(run.status, 1u) << run.err;
    std::map<std::wstring, std::string> reasons;
    for (const Json& line : file_lines(run.out))
        reasons[below(tree.root(), line.at("old"))] = line.at("reason");
    EXPECT_EQ(reasons, (std::map<std::wstring, std::string>{
                           {L"t\\a.", "null"}, {L"s\\b ", "not-exact"}, {L"s\\b", "null"}}));
    EXPECT_EQ(tree.contents(L"t\\xa"), "dot");
    EXPECT_EQ(tree.contents(L"s\\xb"), "plain");
    EXPECT_EQ(tree.contents(L"s\\b "), "space");

    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_EQ(tree.all_files(), files_before);
    EXPECT_EQ(tree.contents(L"t\\a."), "dot");
}

// Bad usage in either mode, and journal paths, which both modes open wide.
TEST(CliUnicode, ArgumentsAndJournalPaths) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    tree.file(L"a.txt", "a");
    CliResult emoji_tag = run_cli({L"suffix", tree.root(), L"--tag", L"\U0001F600"});
    EXPECT_EQ(emoji_tag.status, 2u);
    EXPECT_NE(emoji_tag.err.find("--unicode"), std::string::npos) << emoji_tag.err;
    CliResult undo_unicode = run_cli({L"undo", L"x.journal", L"--unicode"});
    EXPECT_EQ(undo_unicode.status, 2u);
    // Only a journal's path may lie outside the code page in the default
    // mode: not a tag that reads like one, nor a tag equal to the journal's.
    for (const std::vector<std::wstring>& arguments :
         {std::vector<std::wstring>{L"suffix", L"--tag", L"--journal", L"\U0001F600"},
          std::vector<std::wstring>{L"suffix", tree.root(), L"--tag", L"\U0001F600", L"--apply",
                                    L"--journal", L"\U0001F600"}}) {
        CliResult refused = run_cli(arguments);
        EXPECT_EQ(refused.status, 2u) << refused.err;
        EXPECT_TRUE(tree.exists(L"a.txt"));
    }

    // A journal in a folder whose name the code page cannot hold, written by
    // the default mode (version 1) and undone.
    std::wstring journal = journals.root() + L"\\\U0001F600\uD55C.journal";
    CliResult run =
        run_cli({L"suffix", tree.root(), L"--tag", L"T", L"--apply", L"--journal", journal});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_EQ(first_line_of(journal).substr(0, 18), "velmora-journal 1 ");
    // Redirected, the table keeps its one encoding: what the code page
    // cannot hold is shown as "?" (--json has it exactly).
    ASSERT_FALSE(lines_of(run.out).empty());
    // (Under code page 1252 the display language is English, and so is the
    // table.)
    const std::string journal_is = GetACP() == 1252 ? "journal: " : "日志：";
    EXPECT_EQ(lines_of(run.out).front(), journal_is + to_ansi(journals.root()) + "\\??.journal");
    EXPECT_TRUE(tree.exists(L"aT.txt"));
    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_TRUE(tree.exists(L"a.txt"));

    // velmora-cli runs under this process's code page: ñ is a character of
    // code page 1252, not of 936 (where the default mode lists it as "?").
    // --unicode lists it exactly under either.
    tree.file(L"\u00f1.txt", "n");
    std::string listed = run_cli({L"scan", tree.root(), L"--json"}).out;
    std::wstring shown = GetACP() == 1252 ? L"\u00f1.txt" : L"?.txt";
    EXPECT_NE(listed.find("\\\\" + utf8_of(shown) + "\""), std::string::npos) << listed;
    std::string exact = run_cli({L"scan", tree.root(), L"--json", L"--unicode"}).out;
    EXPECT_NE(exact.find("\\\\" + utf8_of(L"\u00f1.txt") + "\""), std::string::npos) << exact;
}

// On trees of names the code page holds, the two modes give the same
// outcomes and leave the same tree, but where the rules make a part that
// Win32 would resolve (which the default mode resolves and --unicode
// refuses): such draws are drawn again.
TEST(CliUnicode, BothModesAgreeOnNamesTheCodePageHolds) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CodePageNames names(seed);
        std::vector<std::wstring> files;
        for (int i = 0; i < 12; ++i) {
            std::wstring file = L"f" + names.name(6);
            if (i % 3 == 1) file = L"D" + names.folder_name(4) + L"\\" + file;
            if (i % 3 == 2)
                file = L"D" + names.folder_name(3) + L"\\D" + names.folder_name(3) + L"\\" + file;
            files.push_back(file);
        }
        std::wstring tag, filter;
        for (bool fits = false; !fits;) {
            tag = names.text(2);
            filter = names.text(1);
            fits = true;
            for (const std::wstring& file : files) {
                std::string old_path = utf8_of(file);  // below the tree: no root
                std::string new_path = compute_new_path<TextWalk::wtf8>(
                    old_path, seed % 2 ? Rule::suffix : Rule::prefix, utf8_of(tag),
                    utf8_of(filter));
                fits = fits && !makes_resolvable_part(old_path, new_path);
            }
        }
        TempTree in_code_page, in_unicode;
        for (const std::wstring& file : files) {
            in_code_page.file(file, utf8_of(file));
            in_unicode.file(file, utf8_of(file));
        }
        const wchar_t* rule = seed % 2 ? L"suffix" : L"prefix";
        std::map<std::wstring, Json> outcomes[2];
        for (int unicode = 0; unicode < 2; ++unicode) {
            TempTree& tree = unicode ? in_unicode : in_code_page;
            std::vector<std::wstring> arguments = {
                rule,   tree.root(),     L"--tag",  tag,       L"--filter",
                filter, L"--subfolders", L"--json", L"--apply"};
            if (unicode) arguments.push_back(L"--unicode");
            TempTree journals(TempTree::Where::local_disk);
            arguments.insert(arguments.end(), {L"--journal", journals.root() + L"\\j"});
            CliResult run = run_cli(arguments);
            EXPECT_NE(run.status, 2u) << run.err;
            for (Json line : file_lines(run.out)) {
                std::wstring old_name = below(tree.root(), line["old"]);
                line["old"] = utf8_of(old_name);
                line["new"] = utf8_of(below(tree.root(), line["new"]));
                outcomes[unicode][old_name] = line;
            }
        }
        EXPECT_EQ(outcomes[0], outcomes[1])
            << "tag " << utf8_of(tag) << ", filter " << utf8_of(filter);
        EXPECT_EQ(in_code_page.all_files(), in_unicode.all_files());
    }
}

}  // namespace
}  // namespace velmora::test_support
