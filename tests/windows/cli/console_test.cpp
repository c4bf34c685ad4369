// The table for a console: a console gets the names as UTF-16 characters,
// so that one whose code page is not 936 still shows them right. Wine gives a
// test process no working console (AllocConsole succeeds, but every call on
// its handles fails with ERROR_INVALID_HANDLE), so the screen itself is read
// back only where a console works; the text handed to WriteConsoleW is
// checked everywhere.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "cli/console.h"
#include "platform/win32/code_page.h"
#include "platform/win32/handle.h"
#include "platform/win32/whole_file.h"

namespace velmora::cli {
namespace {

const std::wstring kShown = L"改名  D:\\照片\\乗.txt -> D:\\照片\\乗TAG.txt";

// What a reporter writes to one standard stream (STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE), as the bytes a redirected stream gets.
std::string written_to(DWORD stream, const std::function<void(Stream& out, Stream& err)>& write) {
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"tbl", 0, name);
    FileHandle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    HANDLE saved = GetStdHandle(stream);
    SetStdHandle(stream, file.get());
    {
        Stream out(STD_OUTPUT_HANDLE), err(STD_ERROR_HANDLE);
        write(out, err);
    }
    SetStdHandle(stream, saved);
    std::string bytes;
    EXPECT_TRUE(read_whole_file(file.get(), bytes));
    return bytes;
}

// The table's line for one file.
std::string table_line() {
    return written_to(STD_OUTPUT_HANDLE, [](Stream& out, Stream& err) {
        EXPECT_FALSE(out.is_console());
        TableReporter table(out, err, TableReporter::Kind::preview);
        table.file({"D:\\照片\\乗.txt", "D:\\照片\\乗TAG.txt", RenameOutcome::renamed, false});
    });
}

// What a console shows on its first line; a character two cells wide may be
// read back once for each cell.
std::wstring first_line(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    std::wstring cells(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()),
                                COORD{0, 0}, &read);
    cells.resize(read);
    std::wstring shown;
    for (wchar_t c : cells) {
        if (c >= 0x80 && !shown.empty() && shown.back() == c) continue;
        shown += c;
    }
    while (!shown.empty() && shown.back() == L' ') shown.pop_back();
    return shown;
}

TEST(CliConsole, ATableReachesAConsoleOfAnotherCodePageAsItsCharacters) {
    std::string bytes = table_line();
    ASSERT_FALSE(bytes.empty());
    // Redirected: the code page's bytes as they are. On a console: the same
    // line as UTF-16, whatever the console's own code page.
    EXPECT_EQ(wide_of(bytes, CP_ACP), kShown + L"\n");

    FreeConsole();
    AllocConsole();
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) &&
        SetConsoleOutputCP(437)) {
        HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, console);
        {
            Stream out(STD_OUTPUT_HANDLE);
            EXPECT_TRUE(out.is_console());
            out.write_ansi(bytes);
        }
        EXPECT_EQ(first_line(console), kShown);
        SetStdHandle(STD_OUTPUT_HANDLE, saved);
    }
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
}

// A folder the walk could not read: one line on the error stream for a
// person, a JSON line of its own for a script; the path's bytes exact.
TEST(CliConsole, AFolderNotReadIsReportedOnItsOwnLine) {
    const Text folder = "D:\\照片\\乗\\";
    std::string table = written_to(STD_ERROR_HANDLE, [&](Stream& out, Stream& err) {
        TableReporter(out, err, TableReporter::Kind::scan).folder_unreadable(folder);
    });
    EXPECT_EQ(table, "velmora-cli: 无法读取文件夹，其中的文件可能没有列出：" + folder + "\n");
    std::string json = written_to(STD_OUTPUT_HANDLE, [&](Stream& out, Stream&) {
        JsonReporter(out).folder_unreadable(folder);
    });
    EXPECT_EQ(json, "{\"unreadable_folder\":\"D:\\\\" + utf8_of(L"照片") + "\\\\" + utf8_of(L"乗") +
                        "\\\\\"}\n");
}

}  // namespace
}  // namespace velmora::cli
