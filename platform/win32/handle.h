#pragma once
// One owner for a Windows handle: closed once, when the owner goes, by the
// call its kind needs (CloseHandle for a file or a process, FindClose for a
// search). Both null and INVALID_HANDLE_VALUE mean "no handle", since
// Windows calls give one or the other on failure.
#include <windows.h>

#include <utility>

namespace velmora {

template <BOOL(WINAPI* Close)(HANDLE)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes the handle held, if any, and holds this one.
    void reset(HANDLE handle = nullptr) {
        if (*this) Close(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

using FileHandle = OwnedHandle<CloseHandle>;  // files, processes, threads
using SearchHandle = OwnedHandle<FindClose>;  // FindFirstFile's searches

}  // namespace velmora
