#pragma once
// A run's journal on disk.
#include <windows.h>

#include <memory>
#include <string>

#include "cli/journal_writer.h"
#include "platform/win32/handle.h"

namespace velmora::cli {

class JournalFile : public JournalWriter {
public:
    // A new file at path; null when it exists already or cannot be made.
    static std::unique_ptr<JournalFile> create(const std::wstring& path);
    // A new file in %LOCALAPPDATA%\Velmora\journals\, named by the local date
    // and time, with a counter when two runs start in the same second.
    static std::unique_ptr<JournalFile> create_default();
    ~JournalFile() override;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Each entry goes straight to the system (nothing kept in the process);
    // onto the disk at least once a second, and at flush.
    bool write(const std::string& entry) override;
    bool flush() override;
    const std::wstring& path() const { return path_; }

private:
    JournalFile(FileHandle handle, std::wstring path)
        : handle_(std::move(handle)), path_(std::move(path)) {}

    FileHandle handle_;
    std::wstring path_;
    ULONGLONG flushed_ = GetTickCount64();
};

}  // namespace velmora::cli
