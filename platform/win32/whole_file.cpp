#include "platform/win32/whole_file.h"

#include <cstdint>

#include "platform/win32/handle.h"

namespace velmora {

bool read_whole_file(HANDLE file, std::string& bytes) {
    bytes.clear();
    char piece[64 * 1024];
    for (;;) {
        // Each read says where it starts, so the file's own position (which
        // a process the handle was given to may have moved) does not count.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(bytes.size());
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(bytes.size()) >> 32);
        DWORD got = 0;
        if (!ReadFile(file, piece, sizeof piece, &got, &at))
            return GetLastError() == ERROR_HANDLE_EOF;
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
