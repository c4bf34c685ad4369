/*
 * Implements the helpers declared in program_process.h. Windows of another process are found by
 * enumerating top-level or child windows, with a callback that reads and fills a search record
 * passed through the LPARAM. Texts are read with a timed WM_GETTEXT, and real input is made with
 * SendInput. ProgramProcess owns the handles that CreateProcessA fills in, closes them when it
 * goes, and first ends by force a process still running. VelmoraProcessTest builds on it: SetUp
 * empties the record before start_velmora runs, and start_velmora sets main_, which control,
 * text_in and set_text need.
 */
#include "program_process.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <fstream>

namespace velmora::test_support {
namespace {

const std::string kVelmora = windows_path(VELMORA_EXE);
const std::string kBrowserRecord = windows_path(std::string(BROWSER_DIR) + "/opened.log");

// Search state for find_top_level_one; accept points to the caller's function, which outlives the
// EnumWindows call.
struct FindTopLevel {
    DWORD process_id;
    const char* class_name;
    const std::function<bool(HWND)>* accept;
    HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first match, so found holds the first window that
// passes every test.
BOOL CALLBACK find_top_level_one(HWND hwnd, LPARAM data) {
    auto* find = reinterpret_cast<FindTopLevel*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    if (pid == find->process_id && std::string(name) == find->class_name && IsWindowVisible(hwnd) &&
        (!*find->accept || (*find->accept)(hwnd))) {
        find->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

struct ChildrenOfClass {
    const char* class_name;
    std::vector<HWND> found;
};

// Always returns TRUE, so every descendant is visited, not only direct children. The class test
// ignores case, so "static" also matches "Static".
BOOL CALLBACK child_of_class(HWND hwnd, LPARAM data) {
    auto* children = reinterpret_cast<ChildrenOfClass*>(data);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpiA(name, children->class_name) == 0) children->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

const std::string& velmora_exe() {
    return kVelmora;
}

int count_processes(const char* exe_name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot counts as zero processes, which wait_for_browser_quiet takes as quiet.
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
        // szExeFile holds the file name without folder.
        if (lstrcmpiA(entry.szExeFile, exe_name) == 0) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

HWND find_top_level(DWORD process_id, const char* class_name,
                    const std::function<bool(HWND)>& accept) {
    FindTopLevel find{process_id, class_name, &accept};
    EnumWindows(find_top_level_one, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

std::vector<HWND> children_of_class(HWND parent, const char* class_name) {
    ChildrenOfClass children{class_name, {}};
    EnumChildWindows(parent, child_of_class, reinterpret_cast<LPARAM>(&children));
    return children.found;
}

std::string text_of(HWND window) {
    // Text past 1023 characters is cut off. A hung window leaves the buffer zeroed, which gives
    // "".
    char text[1024] = {};
    DWORD_PTR got = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 10000, &got);
    return text;
}

void press_keys(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        // Each key goes down and then up, keys in order. For example, {VK_A, VK_B} gives A down, A
        // up, B down, B up.
        for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = key;
            input.ki.dwFlags = flags;
            inputs.push_back(input);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void click(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // The rectangle includes the frame; left 100 and right 300 give x = 200.
    click_at({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void click_at(POINT point, int clicks) {
    // The mouse inputs carry no position, so they land wherever the cursor is; it is moved first.
    SetCursorPos(point.x, point.y);
    std::vector<INPUT> inputs;
    for (int i = 0; i < clicks; ++i) {
        for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = flag;
            inputs.push_back(input);
        }
    }
    // One call, so that no input of anyone else's comes between the presses.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

HWND active_window_of(DWORD thread_id) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread_id, &info) ? info.hwndActive : nullptr;
}

std::vector<std::string> browser_record() {
    std::vector<std::string> lines;
    std::ifstream log(kBrowserRecord);
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

ProgramProcess::~ProgramProcess() {
    // Never started: there are no handles to close.
    if (info_.hProcess == nullptr) return;
    if (!ended()) {
        // Exit status 99 marks a forced end. The wait lets the process finish going before its
        // handles are closed.
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
}

::testing::AssertionResult ProgramProcess::start(const std::string& program,
                                                 const std::string& arguments,
                                                 const std::string& folder) {
    // The quoted program name stays one argument even with spaces. CreateProcessA may write into
    // the command line, so it gets a writable buffer.
    std::string command = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info_)) {
        return ::testing::AssertionFailure()
               << "cannot start " << program << ": error " << GetLastError();
    }
    return ::testing::AssertionSuccess();
}

bool ProgramProcess::ended() const {
    return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0;
}

DWORD ProgramProcess::wait_for_exit(ULONGLONG limit_ms) const {
    // 12345 is given when time runs out, and it stays if GetExitCodeProcess fails.
    if (!wait_until([&] { return ended(); }, info_.hProcess, limit_ms)) return 12345;
    DWORD status = 12345;
    GetExitCodeProcess(info_.hProcess, &status);
    return status;
}

void VelmoraProcessTest::SetUp() {
    // Wine runs xdg-open with the environment Wine itself was started with,
    // so the stand-in cannot be told per test where to write.
    ASSERT_TRUE(wait_for_browser_quiet());
    // The record is deleted only after the wait, so no late request from an earlier test is
    // written into this one's record.
    DeleteFileA(kBrowserRecord.c_str());
}

void VelmoraProcessTest::start_velmora(const std::string& folder, const std::string& arguments) {
    ASSERT_TRUE(program_.start(kVelmora, arguments, folder));
    // Idle first at its message loop, when the window has been shown.
    ASSERT_EQ(WaitForInputIdle(program_.handle(), 30000), 0u);
    ASSERT_TRUE(wait_until(
        [&] { return (main_ = find_top_level(program_.id(), "VelmoraMainWindow")) != nullptr; },
        program_.handle()));
}

void VelmoraProcessTest::click_banner(int clicks, int place) const {
    RECT banner;
    GetWindowRect(control(Control::图片框1), &banner);
    // Place 0 is 20 px from the left edge, place 1 is 60 px and place 2 is 100 px, all at the
    // vertical middle.
    click_at({banner.left + 20 + 40 * place, (banner.top + banner.bottom) / 2}, clicks);
}

std::string VelmoraProcessTest::text_in(Control c) const {
    return text_of(control(c));
}

void VelmoraProcessTest::set_text(Control c, const std::string& text) const {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(control(c), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, 10000, &result);
}

DWORD VelmoraProcessTest::close_and_wait() {
    // Posted rather than sent, so this thread does not block while the program handles the close.
    PostMessageA(main_, WM_CLOSE, 0, 0);
    return program_.wait_for_exit();
}

bool VelmoraProcessTest::wait_for_browser_quiet() {
    return wait_until([] { return count_processes("winebrowser.exe") == 0; });
}

bool VelmoraProcessTest::wait_for_opened(std::size_t count) {
    // At least count, so further openings also satisfy the wait.
    return wait_until([&] { return browser_record().size() >= count; }, program_.handle());
}

}  // namespace velmora::test_support
