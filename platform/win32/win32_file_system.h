#pragma once
// The real file system through the Win32 calls.
#include <cstdint>

#include "platform/file_system.h"

namespace velmora {

class Win32FileSystem : public FileSystem {
public:
    std::unique_ptr<DirectorySearch> open_search(const std::string& search_text,
                                                 DirectoryEntry& first, bool& unreadable) override;
    Objection check_names(const std::string& from, const std::string& to) override;
    Objection check_new_path(const std::string& to) override;
    RenameOutcome rename(const std::string& from, const std::string& to) override;
    RenameOutcome rename_seen_file(const std::string& from, const std::string& to) override;
    std::optional<FolderId> folder_id(const std::string& folder) override;
    std::optional<PathKey> key_of(const std::string& path) override;
    std::string name_key(std::string_view name) override;
    std::optional<PathInfo> info(const std::string& path) override;
    bool utf16_of(std::string_view text, std::u16string& units) override;
    bool text_of(std::u16string_view units, std::string& text) override;

private:
    // MoveFileA, and what its failure means.
    RenameOutcome move_file(const std::string& from, const std::string& to);
};

// The ANSI form of a directory entry's Unicode name, and whether it is exact.
// Each character the ANSI code page cannot hold as it is becomes '?' (never
// its best-fit look-alike, which would name another file).
DirectoryEntry ansi_entry(const wchar_t* name);

}  // namespace velmora
