#pragma once
// A small in-memory folder tree behind the FileSystem seam, for the core's
// native tests: entries come back in the order they were made, "." and ".."
// lead every folder but the top, names compare without case (ASCII), as on
// Windows (a rename that changes only the case changes it, as Windows does;
// Wine keeps the old case), and renames can be made to fail on purpose.
//
// Its Unicode variant holds WTF-8 texts as the wide calls reach them with
// the \\?\ prefix: names exactly as made (nothing resolved or stripped, "a."
// beside "a"), case folded beyond ASCII (Latin-1, Greek, Cyrillic), no
// 259-character limit, and a new path refused where the rules made a part
// Win32 would resolve.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/file_system.h"

namespace velmora::test_support {

class MemoryFileSystem : public FileSystem {
public:
    // How the tree's texts are held (core/text.h).
    explicit MemoryFileSystem(TextWalk texts = TextWalk::code_page) : texts_(texts) {}

    // Paths use backslashes; missing parent folders are made on the way.
    void add_file(const std::string& path);
    void add_folder(const std::string& path);
    // A directory link that leads to target's contents.
    void add_link(const std::string& path, const std::string& target);

    // A file's last-write time (by default its number of making).
    void set_written(const std::string& path, std::uint64_t written);

    bool exists(const std::string& path) const;
    // Every file path under the top, in tree order.
    std::vector<std::string> files() const;

    void fail_rename_of(const std::string& path) { failing_.insert(path); }
    std::vector<std::pair<std::string, std::string>> renames;  // every call, in order
    std::vector<std::string> search_texts;                     // every search opened
    int open_searches() const { return open_searches_; }
    int searches_opened() const { return searches_opened_; }

    std::unique_ptr<DirectorySearch> open_search(const std::string& search_text,
                                                 DirectoryEntry& first, bool& unreadable) override;
    Objection check_names(const std::string& from, const std::string& to) override;
    Objection check_new_path(const std::string& to) override;
    RenameOutcome rename(const std::string& from, const std::string& to) override;
    // Still refuses a folder: the tree checks what the caller promises.
    RenameOutcome rename_seen_file(const std::string& from, const std::string& to) override {
        return rename(from, to);
    }
    std::optional<FolderId> folder_id(const std::string& folder) override;
    std::optional<PathKey> key_of(const std::string& path) override;
    std::string name_key(std::string_view name) override;
    std::optional<PathInfo> info(const std::string& path) override;
    bool utf16_of(std::string_view text, std::u16string& units) override;
    bool text_of(std::u16string_view units, std::string& text) override;

    struct Node {
        std::string name;
        bool is_folder = true;
        std::string link_target;
        std::uint64_t created = 0;  // a number of its own for every file
        std::uint64_t written = 0;  // 0: the same as created
        std::vector<std::unique_ptr<Node>> children;
    };

protected:
    // A rename call that never reached the tree, recorded as the others.
    void record_rename(const std::string& from, const std::string& to);

private:
    class Search;
    Node* resolve(const std::string& path, bool follow_last = true) const;
    std::vector<std::string> split(const std::string& path) const;
    std::string upper(const std::string& text) const;
    bool same_name(const std::string& a, const std::string& b) const {
        return upper(a) == upper(b);
    }
    void add(const std::string& path, bool is_folder, const std::string& target);

    TextWalk texts_;
    std::unique_ptr<Node> top_ = std::make_unique<Node>();
    std::set<std::string> failing_;
    std::uint64_t made_ = 0;
    // A preview searches from two threads at once (the walk's and the
    // predictions'), and a run looks at files beside its renames: the tree
    // and the record of searches are read and changed under a lock.
    std::mutex mutex_;
    std::atomic<int> open_searches_ = 0;
    std::atomic<int> searches_opened_ = 0;
};

// Windows wildcard matching: * and ?, where "*.*" matches every name; ASCII
// letters without case.
bool wildcard_match(const std::string& pattern, const std::string& name);

}  // namespace velmora::test_support
