#include "platform/win32/dll_search.h"

#include <windows.h>

namespace velmora {

void limit_dll_search_to_system() {
    // Looked up at run time: Windows 7 SP1 has it only with KB2533623.
    using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    FARPROC found = kernel32 ? GetProcAddress(kernel32, "SetDefaultDllDirectories") : nullptr;
    if (found != nullptr) {
        auto set_default =
            reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void (*)()>(found));
        if (set_default(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    }
    SetDllDirectoryW(L"");
}

}  // namespace velmora
