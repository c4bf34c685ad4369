#include "platform/win32/whole_file.h"

#include "platform/win32/handle.h"

namespace velmora {

bool read_whole_file(HANDLE file, std::string& bytes) {
    bytes.clear();
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    char piece[64 * 1024];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(file, piece, sizeof piece, &got, nullptr)) return false;
        if (got == 0) return true;
        bytes.append(piece, got);
    }
}

bool read_whole_file(const std::wstring& path, std::string& bytes) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && read_whole_file(file.get(), bytes);
}

}  // namespace velmora
