/*
 * Maps a Unix path onto Wine's drive Z:, and polls a condition while draining this thread's
 * message queue every 20 ms or sooner.
 */
#include "waiting.h"

namespace velmora::test_support {

std::string windows_path(const std::string& unix_path) {
    // For example, "/build/x.exe" becomes "Z:\build\x.exe".
    std::string path = "Z:" + unix_path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool wait_until(const std::function<bool()>& condition, HANDLE process, ULONGLONG limit_ms) {
    ULONGLONG deadline = GetTickCount64() + limit_ms;
    while (!condition()) {
        if (GetTickCount64() > deadline) return false;
        DWORD handles = process != nullptr ? 1 : 0;
        // An ended process would wake every wait at once: time only, from then on.
        if (MsgWaitForMultipleObjects(handles, &process, FALSE, 20, QS_ALLINPUT) == WAIT_OBJECT_0 &&
            handles == 1) {
            process = nullptr;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    return true;
}

}  // namespace velmora::test_support
