// A DLL planted beside the program or in its working folder is never loaded
// by name once the search is limited to the system folder, while the
// system's own DLLs still are.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/dll_search.h"

namespace {

constexpr char kPlanted[] = "velmora_planted.dll";
constexpr char kPlantedInWorkingFolder[] = "velmora_planted_cwd.dll";

std::string program_folder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\'));
}

std::string temp_folder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    std::string folder =
        std::string(base) + "velmora-dll-search-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

bool loads(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) return false;
    FreeLibrary(module);
    return true;
}

// One test: the limit holds for the whole process and cannot be lifted.
TEST(DllSearch, APlantedDllIsLoadedBeforeTheLimitAndNeverAfter) {
    std::string working = temp_folder();
    std::string copy = working + "\\" + kPlantedInWorkingFolder;
    ASSERT_TRUE(CopyFileA((program_folder() + "\\" + kPlanted).c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryA(working.c_str()));

    // Without the limit both are found: the test can tell the difference.
    ASSERT_TRUE(loads(kPlanted)) << "the planted DLL is not beside the test program";
    ASSERT_TRUE(loads(kPlantedInWorkingFolder));

    velmora::limit_dll_search_to_system();
    EXPECT_FALSE(loads(kPlanted)) << "loaded from the program's folder";
    EXPECT_FALSE(loads(kPlantedInWorkingFolder)) << "loaded from the working folder";
    EXPECT_TRUE(loads("shell32.dll"));
    EXPECT_TRUE(loads("ole32.dll"));

    SetCurrentDirectoryA(program_folder().c_str());
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(working.c_str());
}

}  // namespace
