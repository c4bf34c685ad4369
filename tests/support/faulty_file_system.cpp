/*
 * Wraps each seam call of the in-memory tree with a per-kind counter in fails(), which returns
 * true on exactly the armed call and marks the fault struck. The wrapper then gives the failure
 * that the Call enum describes, either instead of calling the tree or after it. Searches are
 * wrapped so that next() can break off mid-listing, and every rename answer is logged in answers
 * under a mutex.
 */
#include "faulty_file_system.h"

#include <iterator>

namespace velmora::test_support {

const char* FaultyFileSystem::name_of(Call call) {
    // In the order of Call.
    static constexpr const char* kNames[] = {
        "open_search",      "next",      "info",
        "key_of",           "name_key",  "rename",
        "rename_seen_file", "folder_id", "rename done, reported failed",
    };
    // Only the count is checked: the names must also stay in the order of Call.
    static_assert(std::size(kNames) == std::size(kEveryCall));
    return kNames[index(call)];
}

// A search that breaks off where the fault strikes, and says so.
class FaultyFileSystem::Search : public DirectorySearch {
public:
    Search(FaultyFileSystem& fs, std::unique_ptr<DirectorySearch> inner)
        : fs_(fs), inner_(std::move(inner)) {}
    bool next(DirectoryEntry& entry) override {
        // Once broken, the search stays ended and failed() reports it, so a walk can tell a break
        // from the end of the listing.
        if (broken_) return false;
        if (fs_.fails(Call::next)) {
            broken_ = true;
            return false;
        }
        return inner_->next(entry);
    }
    bool failed() const override { return broken_; }

private:
    FaultyFileSystem& fs_;
    std::unique_ptr<DirectorySearch> inner_;
    bool broken_ = false;
};

void FaultyFileSystem::reset() {
    for (auto& count : counts_) count = 0;
    struck_ = false;
    std::lock_guard<std::mutex> lock(answers_mutex_);
    answers.clear();
}

void FaultyFileSystem::fail(Call call, int k) {
    // Counting starts anew: fail(Call::info, 2) makes exactly the third info call after it return
    // no answer.
    reset();
    failing_kind_ = static_cast<int>(index(call));
    failing_ = k;
}

bool FaultyFileSystem::fails(Call call) {
    // Every call is counted, armed or not, so calls() keeps counting after heal().
    int n = counts_[index(call)]++;
    if (failing_kind_ != static_cast<int>(index(call)) || n != failing_) return false;
    struck_ = true;
    return true;
}

RenameOutcome FaultyFileSystem::answer(RenameOutcome outcome) {
    std::lock_guard<std::mutex> lock(answers_mutex_);
    answers.push_back(outcome);
    return outcome;
}

RenameOutcome FaultyFileSystem::any_rename(Call call, const std::string& from,
                                           const std::string& to) {
    bool refused = fails(call);
    // Both counters move on every rename of either kind, so rename_done's k counts rename and
    // rename_seen_file calls together.
    bool answer_lost = fails(Call::rename_done);
    if (refused) {
        // A refused rename is still logged in renames, as the tree logs every attempt, but the
        // tree is left as it was.
        record_rename(from, to);
        return answer(RenameOutcome::failed);
    }
    // Not rename_seen_file of the tree: it would come back here as a rename.
    RenameOutcome outcome = MemoryFileSystem::rename(from, to);
    // Only a rename that really happened becomes a failure; if it failed for its own reasons, the
    // real outcome is returned, though struck() is already true.
    if (answer_lost && outcome == RenameOutcome::renamed) return answer(RenameOutcome::failed);
    return answer(outcome);
}

std::unique_ptr<DirectorySearch> FaultyFileSystem::open_search(const std::string& search_text,
                                                               DirectoryEntry& first,
                                                               bool& unreadable) {
    if (fails(Call::open_search)) {
        unreadable = true;
        return nullptr;
    }
    std::unique_ptr<DirectorySearch> inner =
        MemoryFileSystem::open_search(search_text, first, unreadable);
    // A missing folder or an empty listing gets no wrapper, so Call::next is counted only on
    // searches that have entries; the first entry came through the tree's own next and is not
    // counted.
    if (!inner) return nullptr;
    return std::make_unique<Search>(*this, std::move(inner));
}

RenameOutcome FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    return any_rename(Call::rename, from, to);
}

RenameOutcome FaultyFileSystem::rename_seen_file(const std::string& from, const std::string& to) {
    return any_rename(Call::rename_seen_file, from, to);
}

std::optional<FolderId> FaultyFileSystem::folder_id(const std::string& folder) {
    if (fails(Call::folder_id)) return std::nullopt;
    return MemoryFileSystem::folder_id(folder);
}

std::optional<PathKey> FaultyFileSystem::key_of(const std::string& path) {
    if (fails(Call::key_of)) return std::nullopt;
    return MemoryFileSystem::key_of(path);
}

std::string FaultyFileSystem::name_key(std::string_view name) {
    if (fails(Call::name_key)) return std::string();
    return MemoryFileSystem::name_key(name);
}

std::optional<PathInfo> FaultyFileSystem::info(const std::string& path) {
    if (fails(Call::info)) return std::nullopt;
    return MemoryFileSystem::info(path);
}

}  // namespace velmora::test_support
