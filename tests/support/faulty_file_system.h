#pragma once
// The in-memory tree with one call of the seam made to fail, as a dropped
// share, a full disk or a refusing server fails it: the k-th call (from 0)
// of one kind. Every call is counted, so a test first runs without a fault to
// learn how many calls of each kind there are, then fails each in turn.
#include <array>
#include <atomic>
#include <string_view>

#include "memory_file_system.h"

namespace velmora::test_support {

class FaultyFileSystem : public MemoryFileSystem {
public:
    enum class Call {
        open_search,       // no search: the folder cannot be read
        next,              // the search breaks off
        info,              // no answer
        key_of,            // no key
        name_key,          // an empty key
        rename,            // refused, nothing changed
        rename_seen_file,  // refused, nothing changed
        folder_id,         // no identity
        rename_done,       // any rename: done, but reported failed (the answer was lost)
    };
    static constexpr Call kEveryCall[] = {
        Call::open_search,      Call::next,      Call::info,
        Call::key_of,           Call::name_key,  Call::rename,
        Call::rename_seen_file, Call::folder_id, Call::rename_done,
    };
    static const char* name_of(Call call);

    // From now on, the k-th call of this kind fails (counting starts anew).
    void fail(Call call, int k);
    // No call fails any more.
    void heal() { failing_ = -1; }
    // Calls of this kind made since the last fail() or reset().
    int calls(Call call) const { return counts_[index(call)]; }
    void reset();
    // Whether the armed fault has struck.
    bool struck() const { return struck_; }
    // Every rename call's answer, in order, beside renames.
    std::vector<RenameOutcome> answers;

    std::unique_ptr<DirectorySearch> open_search(const std::string& search_text,
                                                 DirectoryEntry& first, bool& unreadable) override;
    RenameOutcome rename(const std::string& from, const std::string& to) override;
    RenameOutcome rename_seen_file(const std::string& from, const std::string& to) override;
    std::optional<FolderId> folder_id(const std::string& folder) override;
    std::optional<PathKey> key_of(const std::string& path) override;
    std::string name_key(std::string_view name) override;
    std::optional<PathInfo> info(const std::string& path) override;

private:
    class Search;
    static constexpr std::size_t index(Call call) { return static_cast<std::size_t>(call); }
    // Counts the call; true when it is the one to fail.
    bool fails(Call call);
    RenameOutcome answer(RenameOutcome outcome);
    RenameOutcome any_rename(Call call, const std::string& from, const std::string& to);

    std::array<std::atomic<int>, std::size(kEveryCall)> counts_{};
    std::atomic<int> failing_kind_ = -1, failing_ = -1;
    std::atomic<bool> struck_ = false;
    std::mutex answers_mutex_;
};

}  // namespace velmora::test_support
