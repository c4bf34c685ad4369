#include "platform/win32/system_names.h"

namespace velmora {

std::unique_ptr<DirectorySearch> open_wide_search(const std::wstring& search_text,
                                                  DirectoryEntry& first, bool& unreadable,
                                                  EntryConversion convert) {
    WIN32_FIND_DATAW data;
    // The basic information level skips the short 8.3 names, never used here.
    SearchHandle handle(FindFirstFileExW(search_text.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH));
    if (!handle) {
        // Only "no such name" means nothing matches; a missing folder, a
        // refused one or a dropped share is a folder not read.
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) unreadable = true;
        return nullptr;
    }
    first = entry_of(data, convert);
    return std::make_unique<Win32Search>(std::move(handle), convert);
}

}  // namespace velmora
