// velmora-cli as a process on real folders under Wine: the preview predicts
// exactly what --apply then does, the journal takes an undo back to the tree
// before (also after a run killed halfway), bad usage renames nothing, and
// the JSON lines give every path's exact bytes back.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>

#include "cli/journal_format.h"
#include "cli/runs.h"
#include "cli_doubles.h"
#include "cli_process.h"
#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "platform/win32/whole_file.h"
#include "platform/win32/win32_file_system.h"
#include "share_control.h"
#include "temp_tree.h"
#include "waiting.h"

namespace velmora::test_support {
namespace {

// A path of a JSON line, converted back to the code page; the exact bytes
// come from the _hex field when the text is not a valid one.
Text path_of(const Json& line, const std::string& key) {
    auto hex = line.find(key + "_hex");
    if (hex != line.end()) {
        Text bytes;
        for (std::size_t i = 0; i + 1 < hex->second.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(hex->second.substr(i, 2), nullptr, 16));
        }
        return bytes;
    }
    Text ansi;
    EXPECT_TRUE(narrow_exactly(wide_of_utf8(line.at(key)), ansi)) << line.at(key);
    return ansi;
}

// A tree made to hit every outcome. Names that must collide are taken by
// folders, which are never listed, so whatever order Wine lists the files
// in, each file's outcome is the same.
void fill(TempTree& tree) {
    tree.file(L"a.txt", "a");
    tree.folder(L"BTAG.TXT");  // b.txt's new name, in another case
    tree.file(L"b.txt", "b");
    tree.folder(L"\u0391TAG.txt");  // Greek capital alpha: taken for the small one
    tree.file(L"\u03b1.txt", "alpha");
    tree.file(L"ver.2\\readme", "moves");
    tree.folder(L"verTAG.2");
    tree.file(L"b.x\\c.x", "no folder");    // becomes bTAG.x\cTAG.x
    tree.file(L"\U0001F600.txt", "emoji");  // listed as ?.txt
    tree.file(L"dot.", "dot");
    tree.file(L"\u20ac\u4e02 x.txt",
              "cut");  // the filter takes the 40 of 81 40: 81 20 is no valid text
    tree.file(std::wstring(230, L'n') + L".txt", "long");
    tree.file(L"\u00dcTAG.txt", "U");  // listed as ?TAG.txt, and still takes its name
    tree.file(L"\u00fc.txt", "u");     // u-umlaut: its new name is that one in another case
    tree.file(L"N@UL", "device");      // the filter leaves NUL, a device
}

const std::wstring kTag = L"TAG";

std::vector<std::wstring> suffix_arguments(const TempTree& tree) {
    return {L"suffix", from_ansi(tree.ansi()), L"--tag", kTag, L"--filter",
            L"@",      L"--subfolders",        L"--json"};
}

TEST(CliOnRealFolders, ThePreviewPredictsEveryFileAsTheRunThenDoesIt) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    fill(tree);
    const auto files_before = tree.all_files();

    CliResult preview = run_cli(suffix_arguments(tree));
    EXPECT_EQ(preview.status, 1u) << preview.err;
    EXPECT_EQ(tree.all_files(), files_before) << "the preview changed the tree";

    std::vector<std::wstring> apply = suffix_arguments(tree);
    apply.insert(apply.end(), {L"--apply", L"--journal", journals.root() + L"\\run.journal"});
    CliResult run = run_cli(apply);
    EXPECT_EQ(run.status, 1u) << run.err;

    std::vector<Json> predicted = file_lines(preview.out);
    std::vector<Json> done = file_lines(run.out);
    ASSERT_EQ(predicted.size(), done.size());
    std::map<Text, Json> by_name;
    for (std::size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(predicted[i]["old"]);
        EXPECT_EQ(predicted[i]["old"], done[i]["old"]);
        EXPECT_EQ(predicted[i]["new"], done[i]["new"]);
        EXPECT_EQ(predicted[i]["ok"], done[i]["ok"]);
        EXPECT_EQ(predicted[i]["reason"], done[i]["reason"]);
        EXPECT_EQ(predicted[i]["moves"], done[i]["moves"]);
        Text old_path = path_of(done[i], "old");
        by_name[old_path.substr(tree.ansi().size() + 1)] = done[i];
    }
    struct Case {
        Text name;
        const char* ok;
        const char* reason;
        const char* moves;
    } cases[] = {
        {"a.txt", "true", "null", "false"},
        {"b.txt", "false", "exists", "false"},
        {to_ansi(L"\u03b1.txt"), "false", "exists", "false"},
        {"ver.2\\readme", "true", "null", "true"},
        {"b.x\\c.x", "false", "no-folder", "true"},
        {"?.txt", "false", "not-exact", "false"},
        {"dot.", "false", "not-exact", "false"},
        {to_ansi(L"\u20ac\u4e02 x.txt"), "false", "not-exact", "false"},
        {Text(230, 'n') + ".txt", "false", "too-long", "false"},
        {to_ansi(L"\u00fc.txt"), "false", "exists", "false"},
        {"N@UL", "false", "failed", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(by_name.count(c.name));
        EXPECT_EQ(by_name[c.name]["ok"], c.ok);
        EXPECT_EQ(by_name[c.name]["reason"], c.reason);
        EXPECT_EQ(by_name[c.name]["moves"], c.moves);
    }
    EXPECT_EQ(tree.contents(L"aTAG.txt"), "a");
    EXPECT_EQ(tree.contents(L"verTAG.2\\readme"), "moves");
    EXPECT_EQ(tree.contents(L"\U0001F600.txt"), "emoji");
    EXPECT_EQ(tree.contents(L"dot."), "dot");
}

TEST(CliOnRealFolders, JsonPathsGiveTheExactBytesBack) {
    TempTree tree;
    tree.file(L"\u4e57.txt", "");          // 乗: second byte 5C
    tree.file(L"\u20ac\u4e02 x.txt", "");  // its new path is no valid text
    CliResult scan = run_cli({L"scan", from_ansi(tree.ansi()), L"--json"});
    CliResult preview = run_cli(suffix_arguments(tree));
    std::vector<Text> listed;
    for (const Json& line : json_lines(scan.out)) listed.push_back(path_of(line, "path"));
    std::sort(listed.begin(), listed.end());
    std::vector<Text> expected = {tree.ansi(L"\u20ac\u4e02 x.txt"), tree.ansi(L"\u4e57.txt")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    // The filter takes the 40 of 丂 (81 40), which leaves 81 20: no valid text.
    std::map<Text, Text> new_paths = {
        {tree.ansi(L"\u4e57.txt"), tree.ansi(L"\u4e57TAG.txt")},
        {tree.ansi(L"\u20ac\u4e02 x.txt"),
         tree.ansi() + "\\" + to_ansi(L"\u20ac") + "\x81 xTAG.txt"},
    };
    int invalid = 0;
    for (const Json& line : file_lines(preview.out)) {
        Text old_path = path_of(line, "old");
        ASSERT_TRUE(new_paths.count(old_path));
        EXPECT_EQ(path_of(line, "new"), new_paths[old_path]);
        if (line.count("new_hex")) {
            ++invalid;
            EXPECT_NE(line.at("new").find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD";
        }
    }
    EXPECT_EQ(invalid, 1);
}

TEST(CliOnRealFolders, AnUndoTakesTheTreeBackAndASecondOneChangesNothing) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    fill(tree);
    tree.file(L"z.txt", "z");
    tree.file(L"zTAG.txt", "zt");
    const auto files_before = tree.all_files();
    const auto contents_before = tree.all_contents();
    std::wstring journal = journals.root() + L"\\run.journal";
    std::vector<std::wstring> apply = suffix_arguments(tree);
    apply.insert(apply.end(), {L"--apply", L"--journal", journal});
    CliResult run = run_cli(apply);
    ASSERT_NE(run.status, 3u) << run.err;
    ASSERT_NE(tree.all_files(), files_before);
    EXPECT_EQ(json_lines(run.out).front().at("journal"), std::string(utf8_of(journal)));

    CliResult predicted = run_cli({L"undo", journal, L"--json"});
    EXPECT_EQ(predicted.status, 0u) << predicted.err;
    EXPECT_NE(tree.all_files(), files_before) << "the undo preview changed the tree";
    CliResult undone = run_cli({L"undo", journal, L"--apply", L"--json"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_EQ(tree.all_files(), files_before);
    EXPECT_EQ(tree.all_contents(), contents_before);
    EXPECT_EQ(file_lines(predicted.out).size(), file_lines(undone.out).size());

    CliResult again = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(again.status, 0u) << again.err;
    EXPECT_EQ(tree.all_files(), files_before);
}

TEST(CliOnRealFolders, ARunKilledHalfwayIsUndoneCompletely) {
    struct Case {
        const char* label;
        std::vector<std::wstring> arguments;  // before the folder's and the journal's
    } cases[] = {
        {"the code page", {L"suffix", L"--tag", L"TAG"}},
        {"--unicode, an emoji tag", {L"suffix", L"--tag", L"\U0001F600", L"--unicode"}},
        {"replace, a regular expression and numbers",
         {L"replace", L"--find", L"x(\\d+)", L"--regex", L"--with", L"IMG_{n:5}_$1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempTree tree;
        TempTree journals(TempTree::Where::local_disk);
        // On the share a quarter of the files: each costs some round trips.
        tree.numbered_files(test_root().empty() ? 20 : 5, 100);
        const auto files_before = tree.all_files();
        const auto contents_before = tree.all_contents();
        std::wstring journal = journals.root() + L"\\killed.journal";
        std::vector<std::wstring> arguments = c.arguments;
        arguments.insert(arguments.end(), {from_ansi(tree.ansi()), L"--subfolders", L"--apply",
                                           L"--journal", journal});
        FileHandle process(start_cli(arguments));
        ASSERT_TRUE(process);
        ASSERT_TRUE(journalled(process.get(), journal, 100 * 150)) << "killed after some renames";
        TerminateProcess(process.get(), 9);
        WaitForSingleObject(process.get(), 30000);
        process.reset();
        ASSERT_NE(tree.all_files(), files_before) << "nothing was renamed before the kill";

        CliResult undone = run_cli({L"undo", journal, L"--apply"});
        EXPECT_EQ(undone.status, 0u) << undone.err;
        EXPECT_EQ(tree.all_files(), files_before);
        EXPECT_EQ(tree.all_contents(), contents_before);
    }
}

// Waits until the folder can be reached (or not).
bool reachable(const TempTree& tree, bool wanted) {
    return wait_until([&] { return tree.exists(L"") == wanted; });
}

// The share drops in the middle of a run: from then on every call on it
// fails at once. The run goes on to its end, reports each file it could not
// rename (failed), exits 1, and its journal, on the local disk, reads back
// whole. Once the share is back, an undo restores every file.
TEST(CliOnRealFolders, AShareThatDropsHalfwayLosesNothing) {
    VELMORA_ONLY_ON_THE_SHARE();
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    const int count = 5 * 100;
    tree.numbered_files(5, 100);
    const auto files_before = tree.all_files();
    const auto contents_before = tree.all_contents();
    std::wstring journal = journals.root() + L"\\dropped.journal";
    FileHandle process(start_cli({L"suffix", from_ansi(tree.ansi()), L"--tag", L"TAG",
                                  L"--subfolders", L"--apply", L"--journal", journal}));
    ASSERT_TRUE(process);
    ASSERT_TRUE(journalled(process.get(), journal, 50 * 150)) << "dropped after some renames";
    DroppedShare dropped;
    ASSERT_TRUE(reachable(tree, false)) << "the share did not drop";
    // What one call costs on the dead share.
    LARGE_INTEGER frequency, before_calls, after_calls;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before_calls);
    for (int i = 0; i < 100; ++i) GetFileAttributesW((tree.root() + L"\\f0\\x0.txt").c_str());
    QueryPerformanceCounter(&after_calls);
    std::printf("one failing call on the dropped share: %.1f us\n",
                1e6 * static_cast<double>(after_calls.QuadPart - before_calls.QuadPart) /
                    static_cast<double>(frequency.QuadPart) / 100);

    EXPECT_EQ(exit_status(process.get()), 1u);
    std::string bytes;
    ASSERT_TRUE(read_whole_file(journal, bytes));
    cli::JournalContents contents = cli::read_journal(bytes);
    EXPECT_EQ(contents.unread_bytes, 0u) << "the journal does not read back whole";
    ASSERT_EQ(contents.entries.size(), static_cast<std::size_t>(count)) << "a file not reported";
    int done = 0, failed = 0;
    for (const cli::JournalEntry& entry : contents.entries) {
        if (entry.state == cli::JournalEntry::State::done) ++done;
        if (entry.state == cli::JournalEntry::State::failed) {
            ++failed;
            EXPECT_EQ(entry.failure, RenameOutcome::failed) << "a dropped share is no missing file";
        }
    }
    EXPECT_GT(done, 0);
    EXPECT_GT(failed, 0);
    EXPECT_EQ(done + failed, count);

    dropped.restore();
    ASSERT_TRUE(reachable(tree, true)) << "the share did not come back";
    // Its first lookups after the mount can miss for a moment under Wine.
    wait_until([&] { return tree.all_files().size() == files_before.size(); });
    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_EQ(tree.all_files(), files_before);
    EXPECT_EQ(tree.all_contents(), contents_before);
}

// The journal's disk fills up in the middle of a run (the small disk of the
// share's set-up, 8 KiB): the run stops before the next rename with exit 3,
// every entry before the failed write reads back whole (a cut last line gives
// undo's one warning), and undo restores every file.
TEST(CliOnRealFolders, AJournalDiskThatFillsUpStopsTheRunAndLosesNothing) {
    VELMORA_ONLY_ON_THE_SHARE();
    std::string small = windows_path(share_state("small"));
    TempTree tree;
    tree.numbered_files(2, 100);
    const auto files_before = tree.all_files();
    const auto contents_before = tree.all_contents();
    std::wstring journal =
        from_ansi(small) + L"\\full-" + std::to_wstring(GetCurrentProcessId()) + L".journal";
    CliResult run = run_cli({L"suffix", from_ansi(tree.ansi()), L"--tag", L"TAG", L"--subfolders",
                             L"--apply", L"--journal", journal});
    EXPECT_EQ(run.status, 3u) << run.err;
    std::string bytes;
    ASSERT_TRUE(read_whole_file(journal, bytes));
    cli::JournalContents contents = cli::read_journal(bytes);
    ASSERT_TRUE(contents.is_journal);
    EXPECT_GT(contents.entries.size(), 0u);
    EXPECT_LT(contents.entries.size(), 200u) << "the disk never filled up";
    // No rename after the write that failed: each renamed file has its entry.
    std::vector<std::wstring> now = tree.all_files();
    auto renamed = std::count_if(now.begin(), now.end(), [](const std::wstring& f) {
        return f.find(L"TAG") != std::wstring::npos;
    });
    EXPECT_GT(renamed, 0);
    EXPECT_LE(static_cast<std::size_t>(renamed), contents.entries.size());

    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_LE(lines_of(undone.err).size(), 1u) << "at most the one warning: " << undone.err;
    EXPECT_EQ(tree.all_files(), files_before);
    EXPECT_EQ(tree.all_contents(), contents_before);
    DeleteFileW(journal.c_str());
}

// A tree on the share, named by its folder of drive Z:, and a folder of the
// local disk beside the share's mount (in the share's state folder, on the
// build's disk): the filter "mnt\" takes a file of the tree from the share to
// the same place on the local disk, a move across volumes.
class ShareAndLocalDisk {
public:
    explicit ShareAndLocalDisk(const TempTree& tree)
        : name_(to_ansi(tree.root().substr(tree.root().rfind(L'\\') + 1))) {
        CreateDirectoryW(on_local(L"").c_str(), nullptr);
    }
    ~ShareAndLocalDisk() { run_unix("/bin/rm -rf " + share_state(name_)); }

    // The tree's folder on the share, by its Z: name.
    std::wstring on_share() const { return below(share_state("mnt/" + name_), L""); }
    // Where the filter takes a path of the tree (its folder for "").
    std::wstring on_local(const std::wstring& relative) const {
        return below(share_state(name_), relative);
    }
    // The tree's file as the share's server holds it: there whether the share
    // is up or not. By its Z: name, and as a Unix path for a Unix tool.
    std::wstring on_server(const std::wstring& relative) const {
        return below(share_state("exported/" + name_), relative);
    }
    std::string on_server_unix(const std::string& relative) const {
        return share_state("exported/" + name_ + "/" + relative);
    }

private:
    static std::wstring below(const std::string& unix_folder, const std::wstring& relative) {
        std::wstring folder = from_ansi(windows_path(unix_folder));
        return relative.empty() ? folder : folder + L"\\" + relative;
    }

    std::string name_;  // the tree's folder (an ASCII name)
};

std::optional<ULONGLONG> size_of(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string whole(const std::wstring& path) {
    std::string bytes;
    return read_whole_file(path, bytes) ? bytes : "<missing>";
}

// From the share to the local disk: MoveFileA copies the file and deletes the
// original. The preview predicts it, the run does it, and the undo takes each
// file back to the share, the same way.
TEST(CliOnRealFolders, AMoveFromTheShareToTheLocalDiskIsPredictedDoneAndUndone) {
    VELMORA_ONLY_ON_THE_SHARE();
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    tree.file(L"a.txt", "a");
    tree.file(L"sub\\b.txt", "bb");
    ShareAndLocalDisk volumes(tree);
    CreateDirectoryW(volumes.on_local(L"sub").c_str(), nullptr);
    const auto files_before = tree.all_files();
    const auto contents_before = tree.all_contents();
    std::vector<std::wstring> arguments = {
        L"suffix",   volumes.on_share(), L"--tag",        L"T",
        L"--filter", L"mnt\\",           L"--subfolders", L"--json"};
    CliResult preview = run_cli(arguments);
    EXPECT_EQ(preview.status, 0u) << preview.err;
    arguments.insert(arguments.end(),
                     {L"--apply", L"--journal", journals.root() + L"\\run.journal"});
    CliResult run = run_cli(arguments);
    EXPECT_EQ(run.status, 0u) << run.err;
    std::vector<Json> predicted = file_lines(preview.out);
    std::vector<Json> done = file_lines(run.out);
    ASSERT_EQ(predicted.size(), 2u);
    ASSERT_EQ(done.size(), 2u);
    for (std::size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(done[i]["old"]);
        EXPECT_EQ(predicted[i]["new"], done[i]["new"]);
        EXPECT_EQ(predicted[i]["ok"], "true");
        EXPECT_EQ(done[i]["ok"], "true");
        EXPECT_EQ(predicted[i]["moves"], "true");
    }
    EXPECT_TRUE(tree.all_files().empty()) << "a file stayed on the share";
    EXPECT_EQ(whole(volumes.on_local(L"aT.txt")), "a");
    EXPECT_EQ(whole(volumes.on_local(L"sub\\bT.txt")), "bb");

    CliResult undone = run_cli({L"undo", journals.root() + L"\\run.journal", L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.out << undone.err;
    EXPECT_EQ(tree.all_files(), files_before);
    EXPECT_EQ(tree.all_contents(), contents_before);
    EXPECT_FALSE(size_of(volumes.on_local(L"aT.txt")));
    EXPECT_FALSE(size_of(volumes.on_local(L"sub\\bT.txt")));
}

// The share drops in the middle of such a move's copy: the original is only
// deleted once its copy is whole, so it stays on the share, the run reports
// the file failed, and once the share is back the tree is as before. Wine
// leaves the part it copied at the new path; undo leaves it alone, since it
// is not the file the run listed.
TEST(CliOnRealFolders, AMoveCutByADropInItsCopyLeavesTheOriginal) {
    VELMORA_ONLY_ON_THE_SHARE();
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    ShareAndLocalDisk volumes(tree);
    // Made on the server's side, at the local disk's speed; random, so that a
    // part of it cannot pass for the whole.
    const ULONGLONG big = 192u << 20;
    run_unix("/bin/sh -c \"head -c " + std::to_string(big) + " /dev/urandom >" +
             volumes.on_server_unix("big.bin") + "\"");
    ASSERT_TRUE(wait_until([&] { return size_of(volumes.on_server(L"big.bin")) == big; }));
    tree.file(L"small.txt", "small");
    const std::string original = whole(volumes.on_server(L"big.bin"));
    const auto files_before = tree.all_files();
    std::wstring journal = journals.root() + L"\\cut.journal";
    FileHandle process(start_cli({L"suffix", volumes.on_share(), L"--tag", L"T", L"--filter",
                                  L"mnt\\", L"--apply", L"--journal", journal}));
    ASSERT_TRUE(process);
    // The copy has begun (its first bytes are on the local disk).
    ASSERT_TRUE(wait_until([&] { return size_of(volumes.on_local(L"bigT.bin")).value_or(0) > 0; },
                           process.get()))
        << "the copy never began";
    DroppedShare dropped;
    EXPECT_EQ(exit_status(process.get()), 1u);
    EXPECT_EQ(whole(volumes.on_server(L"big.bin")), original) << "the original did not survive";
    EXPECT_NE(size_of(volumes.on_local(L"bigT.bin")), big) << "the copy was whole before the drop";
    std::string bytes;
    ASSERT_TRUE(read_whole_file(journal, bytes));
    cli::JournalContents contents = cli::read_journal(bytes);
    ASSERT_EQ(contents.entries.size(), 2u) << "a file not reported";
    for (const cli::JournalEntry& entry : contents.entries) {
        if (entry.old_path.find("big.bin") == std::string::npos) continue;
        EXPECT_EQ(entry.state, cli::JournalEntry::State::failed);
        EXPECT_EQ(entry.failure, RenameOutcome::failed);
    }
    const std::optional<ULONGLONG> left = size_of(volumes.on_local(L"bigT.bin"));
    std::printf("at the cut copy's new path: %s\n",
                left ? (std::to_string(*left) + " bytes").c_str() : "nothing");

    dropped.restore();
    ASSERT_TRUE(reachable(tree, true)) << "the share did not come back";
    wait_until([&] { return tree.all_files().size() == files_before.size(); });
    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.out << undone.err;
    EXPECT_EQ(tree.all_files(), files_before);
    EXPECT_EQ(tree.contents(L"big.bin"), original);
    EXPECT_EQ(tree.contents(L"small.txt"), "small");
    EXPECT_EQ(size_of(volumes.on_local(L"bigT.bin")), left)
        << "undo took what the run did not make";
}

TEST(CliOnRealFolders, ADamagedJournalIsUndoneUpToItsLastWholeEntryWithAWarning) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) tree.file(name, "x");
    std::wstring journal = journals.root() + L"\\run.journal";
    ASSERT_EQ(run_cli({L"suffix", from_ansi(tree.ansi()), L"--tag", L"T", L"--apply", L"--journal",
                       journal})
                  .status,
              0u);
    // Cut inside the last file's intent: its rename is past the damage.
    std::string bytes;
    FileHandle file(CreateFileW(journal.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    ASSERT_TRUE(read_whole_file(file.get(), bytes));
    std::size_t cut = bytes.rfind("\nI ") + 10;
    SetFilePointer(file.get(), static_cast<LONG>(cut), nullptr, FILE_BEGIN);
    SetEndOfFile(file.get());
    file.reset();

    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_EQ(lines_of(undone.err).size(), 1u) << "one warning: " << undone.err;
    // Two files back; the third, whose entries were lost, left alone.
    std::vector<std::wstring> files = tree.all_files();
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::wstring& f) { return f.find(L"T.txt") != f.npos; }),
              1);
    EXPECT_EQ(files.size(), 3u);
}

TEST(CliOnRealFolders, BadUsageEndsWithStatusTwoAndRenamesNothing) {
    TempTree tree;
    tree.file(L"a.txt", "a");
    const auto files_before = tree.all_files();
    const std::wstring folder = from_ansi(tree.ansi());
    struct Case {
        const char* label;
        std::vector<std::wstring> arguments;
    } cases[] = {
        {"an unknown command", {L"rename", folder, L"--tag", L"T", L"--apply"}},
        {"an unknown option", {L"suffix", folder, L"--tag", L"T", L"--apply", L"--force"}},
        {"no tag", {L"suffix", folder, L"--apply"}},
        {"no folder", {L"prefix", L"--tag", L"T", L"--apply"}},
        // The best-fit forms of U+00A5 and U+00A6 are U+FFE5 and "|": refused.
        {"a tag the code page cannot hold", {L"suffix", folder, L"--tag", L"\u00a5", L"--apply"}},
        {"a folder the code page cannot hold",
         {L"suffix", folder + L"\u00a6", L"--tag", L"T", L"--apply"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CliResult result = run_cli(c.arguments);
        EXPECT_EQ(result.status, 2u);
        EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
        EXPECT_TRUE(result.out.empty());
        EXPECT_EQ(tree.all_files(), files_before);
    }
}

TEST(CliOnRealFolders, AJournalThatCannotBeMadeStopsTheRunBeforeAnyRename) {
    TempTree tree;
    tree.file(L"a.txt", "a");
    tree.file(L"old.journal", "someone's");
    CliResult taken = run_cli({L"suffix", from_ansi(tree.ansi()), L"--tag", L"T", L"--apply",
                               L"--journal", tree.root() + L"\\old.journal"});
    EXPECT_EQ(taken.status, 3u);
    EXPECT_EQ(tree.contents(L"old.journal"), "someone's");
    EXPECT_TRUE(tree.exists(L"a.txt"));
    CliResult nowhere = run_cli({L"suffix", from_ansi(tree.ansi()), L"--tag", L"T", L"--apply",
                                 L"--journal", tree.root() + L"\\missing\\j"});
    EXPECT_EQ(nowhere.status, 3u);
    EXPECT_TRUE(tree.exists(L"a.txt"));
}

TEST(CliOnRealFolders, RunsInTheSameSecondGetJournalsOfTheirOwn) {
    TempTree first, second;
    first.file(L"a.txt", "a");
    second.file(L"b.txt", "b");
    CliResult one =
        run_cli({L"suffix", from_ansi(first.ansi()), L"--tag", L"T", L"--apply", L"--json"});
    CliResult two =
        run_cli({L"suffix", from_ansi(second.ansi()), L"--tag", L"T", L"--apply", L"--json"});
    ASSERT_EQ(one.status, 0u) << one.err;
    ASSERT_EQ(two.status, 0u) << two.err;
    std::string path_one = json_lines(one.out).front().at("journal");
    std::string path_two = json_lines(two.out).front().at("journal");
    EXPECT_NE(path_one, path_two);
    EXPECT_NE(path_one.find("\\Velmora\\journals\\"), std::string::npos) << path_one;
    for (const std::string& path : {path_one, path_two}) {
        EXPECT_EQ(run_cli({L"undo", wide_of_utf8(path), L"--apply"}).status, 0u);
        DeleteFileW(wide_of_utf8(path).c_str());
    }
    EXPECT_TRUE(first.exists(L"a.txt"));
    EXPECT_TRUE(second.exists(L"b.txt"));
}

TEST(CliOnRealFolders, ARelativeFolderIsTakenAgainstTheCurrentFolder) {
    VELMORA_NOT_ON_THE_SHARE("Wine starts no process in a \\\\server\\share working folder");
    TempTree tree;
    tree.file(L"sub\\a.txt", "a");
    CliResult scan = run_cli({L"scan", L"sub"}, tree.root());
    EXPECT_EQ(lines_of(scan.out), std::vector<std::string>{tree.ansi(L"sub\\a.txt")});
}

// A file another program holds open without letting it be deleted (which a
// rename needs): the preview cannot know, the run reports it failed and goes
// on with the next file, and an undo leaves it alone.
TEST(CliOnRealFolders, AFileHeldOpenFailsAndTheRunGoesOn) {
    TempTree tree;
    TempTree journals(TempTree::Where::local_disk);
    tree.file(L"a.txt", "a");
    tree.file(L"held.txt", "held");
    tree.file(L"z.txt", "z");
    FileHandle holder(CreateFileW((tree.root() + L"\\held.txt").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    ASSERT_TRUE(holder);
    std::wstring journal = journals.root() + L"\\run.journal";
    CliResult run = run_cli({L"suffix", from_ansi(tree.ansi()), L"--tag", L"T", L"--apply",
                             L"--journal", journal, L"--json"});
    EXPECT_EQ(run.status, 1u) << run.err;
    std::map<Text, Json> by_name;
    for (const Json& line : file_lines(run.out))
        by_name[path_of(line, "old").substr(tree.ansi().size() + 1)] = line;
    ASSERT_EQ(by_name.size(), 3u);
    EXPECT_EQ(by_name["held.txt"]["reason"], "failed");
    EXPECT_EQ(by_name["a.txt"]["ok"], "true");
    EXPECT_EQ(by_name["z.txt"]["ok"], "true");
    EXPECT_EQ(tree.contents(L"held.txt"), "held");
    holder.reset();

    CliResult undone = run_cli({L"undo", journal, L"--apply"});
    EXPECT_EQ(undone.status, 0u) << undone.err;
    EXPECT_EQ(tree.all_files(), (std::vector<std::wstring>{L"a.txt", L"held.txt", L"z.txt"}));
}

// The run in this process, on the real file system, with a folder put in a
// listed file's place: between the scan and the run, or while the journal
// takes that file's intent and is slow about it (as a flush can be). The
// run looks at each source ahead of its rename, and again when that look
// has aged, so the folder and what it holds stay where they are, and every
// other file is renamed.
TEST(CliRunInProcess, AFolderThatTookAListedFilesPlaceIsNotMoved) {
    const int count = 100, taken_k = 60;  // files enough for the look to be well ahead
    for (bool while_writing : {false, true}) {
        SCOPED_TRACE(while_writing ? "while the journal takes its intent" : "before the run");
        TempTree tree;
        for (int i = 0; i < count; ++i) tree.file(L"f" + std::to_wstring(i) + L".txt", "x");
        Win32FileSystem fs;
        cli::RenameRequest request;
        request.folder = tree.ansi();
        request.tag = "TAG";
        cli::ListedFiles listed = cli::list_files(fs, request);
        const auto& files = listed.files;
        ASSERT_EQ(files.size(), static_cast<std::size_t>(count));
        const Text taken = files[taken_k].first;
        const std::wstring inside = from_ansi(taken.substr(tree.ansi().size() + 1)) + L"\\inside";
        auto put_folder = [&] {
            ASSERT_TRUE(DeleteFileA(taken.c_str()));
            ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
            tree.file(inside, "kept");
        };
        MemoryJournal journal;
        ManualClock clock;
        if (while_writing) {
            journal.call_at = taken_k + 1;  // file k's intent
            journal.call = [&] {
                put_folder();
                clock.advance(200);  // the look taken ahead is older than a look may be
            };
        } else {
            put_folder();
        }

        Recorder recorder;
        EXPECT_EQ(cli::apply_renames(fs, request, listed, journal, recorder, clock),
                  cli::kSomeFailed);
        ASSERT_EQ(recorder.files.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].first);
            EXPECT_EQ(recorder.files[i].old_path, files[i].first) << "reported out of order";
            EXPECT_EQ(recorder.files[i].outcome,
                      i == taken_k ? RenameOutcome::gone : RenameOutcome::renamed);
        }
        EXPECT_EQ(tree.contents(inside), "kept");
        EXPECT_EQ(GetFileAttributesA((taken.substr(0, taken.size() - 4) + "TAG.txt").c_str()),
                  INVALID_FILE_ATTRIBUTES);
        // 99 renamed, and the one inside the folder.
        EXPECT_EQ(static_cast<int>(tree.all_files().size()), count);
    }
}

}  // namespace
}  // namespace velmora::test_support
