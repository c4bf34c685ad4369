// The window and the console program agree: on the same tree with the same
// texts, the list 先看看 shows is what velmora-cli scan prints, and the files
// 替换 leaves in the list are the ones velmora-cli reports as failed.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "cli_process.h"
#include "core/rename.h"
#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "platform/win32/win32_file_system.h"
#include "share_control.h"
#include "temp_tree.h"
#include "waiting.h"
#include "window_harness.h"

namespace velmora::test_support {
namespace {

std::vector<Text> items(ControlOperations& controls) {
    std::vector<Text> out;
    for (int i = 0; i < controls.item_count(); ++i) out.push_back(controls.item_text(i));
    return out;
}

// The window of the program, as its user drives it.
class Agreement : public WindowTest {
protected:
    // A scan of folder and its subfolders (先看看): the list it leaves.
    std::vector<Text> scan_in_window(const Text& folder) {
        controls().set_text(EditBox::编辑框1, folder);
        SendMessageA(control(Control::选择框1), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageA(control(Control::按钮4), BM_CLICK, 0, 0);
        EXPECT_TRUE(pump()) << "the window is gone";
        return items(controls());
    }
    // A suffix rename of the list with tag (替换): the list it leaves.
    std::vector<Text> rename_in_window(const Text& tag) {
        controls().set_text(EditBox::编辑框2, tag);
        PostMessageA(control(Control::按钮2), BM_CLICK, 0, 0);
        EXPECT_TRUE(pump()) << "the window is gone";
        return items(controls());
    }
};

// Files that succeed, fail on a taken name, a missing folder or a name the
// code page cannot hold, and a chain where one rename frees a name.
void fill(TempTree& tree) {
    tree.file(L"a.txt", "a");
    tree.folder(L"bTAG.txt");
    tree.file(L"b.txt", "b");
    tree.file(L"c.x\\d.x", "d");
    tree.file(L"\U0001F600.txt", "e");
    tree.file(L"sub\\z.txt", "z");
    tree.file(L"sub\\zTAG.txt", "zt");
}

// The paths below the tree's root, so that two trees can be compared.
std::vector<Text> relative(std::vector<Text> paths, const TempTree& tree) {
    for (Text& path : paths) path = path.substr(tree.ansi().size());
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST_F(Agreement, TheWindowsListAndItsFailuresAreTheConsoles) {
    TempTree for_window, for_console;
    TempTree journals(TempTree::Where::local_disk);
    fill(for_window);
    fill(for_console);
    Win32FileSystem fs;
    events_.fs = &fs;

    std::vector<Text> listed = scan_in_window(for_window.ansi());

    CliResult scan = run_cli({L"scan", from_ansi(for_window.ansi()), L"--subfolders"});
    ASSERT_EQ(scan.status, 0u) << scan.err;
    EXPECT_EQ(lines_of(scan.out), listed) << "the same list, in the same order";

    std::vector<Text> left = rename_in_window("TAG");
    ASSERT_FALSE(left.empty());

    CliResult run =
        run_cli({L"suffix", from_ansi(for_console.ansi()), L"--tag", L"TAG", L"--subfolders",
                 L"--apply", L"--json", L"--journal", journals.root() + L"\\j"});
    EXPECT_EQ(run.status, 1u) << run.err;
    std::vector<Text> failed;
    for (const std::string& line : lines_of(run.out)) {
        auto json = parse_json_line(line);
        if (json["ok"] != "false") continue;
        Text path;
        EXPECT_TRUE(narrow_exactly(wide_of_utf8(json["old"]), path));
        failed.push_back(path);
    }
    EXPECT_EQ(relative(failed, for_console), relative(left, for_window));
    EXPECT_EQ(for_console.all_files(), for_window.all_files());
}

// A file held open by another program that does not let it be deleted (no
// FILE_SHARE_DELETE) cannot be renamed: the window keeps it in its list, the
// console reports it failed, and both go on to the next file.
TEST_F(Agreement, AFileHeldOpenStaysListedAndTheNextFileGoesOn) {
    TempTree for_window, for_console;
    TempTree journals(TempTree::Where::local_disk);
    std::vector<FileHandle> holders;
    for (TempTree* tree : {&for_window, &for_console}) {
        for (const wchar_t* name : {L"a.txt", L"held.txt", L"z.txt"}) tree->file(name, "x");
        holders.emplace_back(CreateFileW((tree->root() + L"\\held.txt").c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         0, nullptr));
        ASSERT_TRUE(holders.back());
    }
    Win32FileSystem fs;
    events_.fs = &fs;
    ASSERT_EQ(scan_in_window(for_window.ansi()).size(), 3u);
    EXPECT_EQ(rename_in_window("TAG"), std::vector<Text>{for_window.ansi(L"held.txt")});

    CliResult run = run_cli({L"suffix", from_ansi(for_console.ansi()), L"--tag", L"TAG", L"--apply",
                             L"--json", L"--journal", journals.root() + L"\\j"});
    EXPECT_EQ(run.status, 1u) << run.err;
    std::vector<std::string> failed;
    for (Json& json : file_lines(run.out)) {
        if (json["ok"] == "false") failed.push_back(json["old"] + " " + json["reason"]);
    }
    EXPECT_EQ(failed, std::vector<std::string>{for_console.ansi(L"held.txt") + " failed"});
    const std::vector<std::wstring> after = {L"aTAG.txt", L"held.txt", L"zTAG.txt"};
    EXPECT_EQ(for_window.all_files(), after);
    EXPECT_EQ(for_console.all_files(), after);
}

// The real file system, dropping the share at its hundredth rename, as a
// share drops in the middle of a run.
class DroppingFileSystem : public Win32FileSystem {
public:
    RenameOutcome rename(const std::string& from, const std::string& to) override {
        if (++renames_ == 100) {
            share_control("drop");
            wait_until([&] { return GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES; });
            dropped = true;
        }
        return Win32FileSystem::rename(from, to);
    }
    bool dropped = false;

private:
    int renames_ = 0;
};

// The share drops in the middle of the window's run: every rename after it
// fails, the run goes on to its end, the list keeps exactly the files not
// renamed, and the window is still there to be closed.
TEST_F(Agreement, OnAShareThatDropsTheListKeepsEveryFileNotRenamed) {
    VELMORA_ONLY_ON_THE_SHARE();
    TempTree tree;
    tree.numbered_files(3, 100);
    DroppingFileSystem fs;
    events_.fs = &fs;
    const std::vector<Text> listed = scan_in_window(tree.ansi());
    ASSERT_EQ(listed.size(), 300u);

    const std::vector<Text> left = rename_in_window("TAG");
    share_control("restore");
    ASSERT_TRUE(fs.dropped);

    // 99 renamed before the drop; each file left stands at its old path, each
    // other one at its new path.
    EXPECT_EQ(left.size(), 300u - 99u);
    auto where = [&](const Text& path) {
        bool kept = std::find(left.begin(), left.end(), path) != left.end();
        return kept ? path : compute_new_path(path, Rule::suffix, "TAG", "");
    };
    // The share answers again (its first lookups after the mount can miss
    // for a moment under Wine).
    wait_until([&] {
        return GetFileAttributesA(where(listed.back()).c_str()) != INVALID_FILE_ATTRIBUTES;
    });
    for (const Text& path : listed) {
        EXPECT_NE(GetFileAttributesA(where(path).c_str()), INVALID_FILE_ATTRIBUTES)
            << path
            << (where(path) == path ? " kept in the list, not at its path"
                                    : " renamed, not at its new path");
    }
}

}  // namespace
}  // namespace velmora::test_support
