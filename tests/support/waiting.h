#pragma once
// What the tests under Wine share besides their trees: the Windows name of a
// Unix path, and waiting for what comes a moment later (a window of another
// process, a Unix program Wine does not wait for, a share after its mount).
#include <windows.h>

#include <functional>
#include <string>

namespace velmora::test_support {

// The Windows name of a file of the build (Wine's drive Z: is the Unix root).
std::string windows_path(const std::string& unix_path);

// Checks the condition until it holds or the time is up. Between checks this
// thread handles its own messages, so that windows of the test stay
// responsive, and a given process's end is seen at once.
bool wait_until(const std::function<bool()>& condition, HANDLE process = nullptr,
                ULONGLONG limit_ms = 30000);

}  // namespace velmora::test_support
