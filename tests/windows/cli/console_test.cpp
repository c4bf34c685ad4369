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
#include "core/wtf8.h"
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
        TableReporter table(out, err, TableReporter::Kind::preview, Language::chinese);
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
        TableReporter(out, err, TableReporter::Kind::scan, Language::chinese)
            .folder_unreadable(folder);
    });
    EXPECT_EQ(table, "velmora-cli: 无法读取文件夹，其中的文件可能没有列出：" + folder + "\n");
    std::string json = written_to(STD_OUTPUT_HANDLE, [&](Stream& out, Stream&) {
        JsonReporter(out).folder_unreadable(folder);
    });
    EXPECT_EQ(json, "{\"unreadable_folder\":\"D:\\\\" + utf8_of(L"照片") + "\\\\" + utf8_of(L"乗") +
                        "\\\\\"}\n");
}

// A stream that takes itself for a console and keeps what WriteConsoleW
// would be given.
class ConsoleStandIn : public Stream {
public:
    ConsoleStandIn() : Stream(INVALID_HANDLE_VALUE, true) {}
    std::wstring given;

protected:
    void write_console(const std::wstring& text) override { given += text; }
};

const std::wstring kLoneHigh(1, wchar_t(0xD83D));

std::string wtf8(const std::wstring& wide) {
    return wtf8_of(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// With --unicode: on a console, every name exactly, an unpaired surrogate
// included; redirected, UTF-8 (such a surrogate as U+FFFD); the program's own
// words converted from code page 936, whatever the system's code page.
TEST(CliConsole, UnicodeTablesAreExactOnAConsoleAndUtf8Redirected) {
    const std::wstring old_path = L"D:\\\U0001F600\\\uD55C" + kLoneHigh + L".txt";
    const std::wstring new_path = L"D:\\\U0001F600\\\uD55C" + kLoneHigh + L"TAG.txt";
    auto report = [&](Stream& out, Stream& err) {
        out.use_unicode();
        TableReporter(out, err, TableReporter::Kind::preview, Language::chinese)
            .file({wtf8(old_path), wtf8(new_path), RenameOutcome::renamed, false});
    };
    ConsoleStandIn console;
    {
        Stream err(STD_ERROR_HANDLE);
        report(console, err);
    }
    EXPECT_EQ(console.given, L"改名  " + old_path + L" -> " + new_path + L"\n");

    std::string redirected = written_to(STD_OUTPUT_HANDLE, report);
    std::wstring shown_old = L"D:\\\U0001F600\\\uD55C\uFFFD.txt";
    std::wstring shown_new = L"D:\\\U0001F600\\\uD55C\uFFFDTAG.txt";
    EXPECT_EQ(redirected, utf8_of(L"改名  " + shown_old + L" -> " + shown_new + L"\n"));
}

// The table's words in the language chosen, around the same paths: the
// status word, a refusal's reason and the summary.
TEST(CliConsole, TheTableSpeaksTheLanguageChosen) {
    struct Case {
        Language language;
        std::wstring expected;
    } cases[] = {
        {Language::chinese,
         L"改名  D:\\照片\\a.txt -> D:\\照片\\aT.txt\n"
         L"失败  D:\\照片\\b.txt -> D:\\照片\\bT.txt  （新路径已被占用）\n"
         L"预览：共 2 个文件，1 个可以更名，1 个会失败。未改动任何文件；加 --apply 执行。\n"},
        {Language::english,
         L"rename  D:\\照片\\a.txt -> D:\\照片\\aT.txt\n"
         L"fail  D:\\照片\\b.txt -> D:\\照片\\bT.txt  (the new path is taken)\n"
         L"preview: 2 file(s), 1 can be renamed, 1 would fail. Nothing was changed; add --apply "
         L"to do it.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language == Language::chinese ? "Chinese" : "English");
        ConsoleStandIn console;
        Stream err(STD_ERROR_HANDLE);
        TableReporter table(console, err, TableReporter::Kind::preview, c.language);
        table.file({"D:\\照片\\a.txt", "D:\\照片\\aT.txt", RenameOutcome::renamed, false});
        table.file({"D:\\照片\\b.txt", "D:\\照片\\bT.txt", RenameOutcome::exists, false});
        table.summary(2, 1, 1, false);
        EXPECT_EQ(console.given, c.expected);
    }
}

// Chinese words reach a console as their characters whatever the system's
// code page, in the default mode too (also run under code page 1252), and a
// control character in a path is shown, not obeyed.
TEST(CliConsole, UnicodeWordsOnAConsoleOfAnyCodePage) {
    ConsoleStandIn console;
    Stream err(STD_ERROR_HANDLE);
    TableReporter table(console, err, TableReporter::Kind::run, Language::chinese);
    table.file({"D:\\d\\a.txt", "D:\\d\\a\x1b[2J.txt", RenameOutcome::bad_name, false});
    table.summary(1, 0, 1, true);
    EXPECT_EQ(console.given,
              L"失败  D:\\d\\a.txt -> D:\\d\\a\\x1b[2J.txt  （新名称不能用作文件名（空、. 或 ..、"
              L"含有 \\ / : * ? \" < > | 或控制字符、以句点或空格结尾，或是 CON、NUL、COM1 "
              L"之类的设备名））\n"
              L"共 1 个文件：0 个已更名，1 个失败。\n");
}

// --json with --unicode: paths are UTF-8 strings; a path that has none (an
// unpaired surrogate) comes with U+FFFD and its exact bytes beside it.
TEST(CliConsole, UnicodeJsonGivesTheExactBytesOfAPathThatIsNoUtf8) {
    const std::string emoji = wtf8(L"D:\\\U0001F600.txt");
    const std::string lone = wtf8(L"D:\\a" + kLoneHigh + L".txt");
    std::string json = written_to(STD_OUTPUT_HANDLE, [&](Stream& out, Stream&) {
        out.use_unicode();
        JsonReporter(out).file({emoji, lone, RenameOutcome::failed, false});
    });
    EXPECT_EQ(json, "{\"old\":\"D:\\\\" + utf8_of(L"\U0001F600") +
                        ".txt\",\"new\":\"D:\\\\a\xEF\xBF\xBD.txt\",\"new_wtf8_hex\":\"" +
                        "443a5c61eda0bd2e747874" +
                        "\",\"ok\":false,\"moves\":false,\"reason\":\"failed\"}\n");
}

}  // namespace
}  // namespace velmora::cli
