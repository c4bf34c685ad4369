// velmora-cli suffix/prefix --apply: the run over the listed files, with its
// journal written ahead of every rename.
#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "cli/hand_over.h"
#include "cli/runs_shared.h"
#include "core/scan.h"

namespace velmora::cli {
namespace {

class Collector : public FileCollector {
public:
    explicit Collector(bool subfolders) : subfolders_(subfolders) {}
    void found(const Text& path, const DirectoryEntry& entry) override {
        listed.files.emplace_back(path, entry);
    }
    void folder_unreadable(const Text& folder) override {
        listed.unreadable_folders.push_back(folder);
    }
    bool include_subfolders() override { return subfolders_; }

    ListedFiles listed;

private:
    bool subfolders_;
};

// A run with its journal and reports. Besides the journal's write and the
// rename itself, each file costs some work: the look at its source (is it
// still a file, not a folder that took its place since the scan?), its
// journal intent and its report, together about a twentieth of a rename's
// time. With a second core that work is done on a thread of its own, a
// chunk of files ahead of the renames (looks and intents) and behind them
// (reports), and the run's own thread only writes the journal and asks for
// the renames. A look is then taken up to two chunks before its rename, a
// few milliseconds, where the window's run takes it just before; a look
// older than kFreshLookMilliseconds (a slow flush or rename came between)
// is taken again, by the rename itself.
class JournalledRun : public RenameRun {
public:
    JournalledRun(FileSystem& fs, const RenameRequest& request, const ListedFiles& listed,
                  JournalWriter& journal, Reporter& reporter, Clock& clock)
        : fs_(fs),
          request_(request),
          files_(listed.files),
          plan_(listed.plan),
          journal_(journal),
          reporter_(reporter),
          clock_(clock) {
        try {
            thread_ = std::thread([this] { work_beside(); });
        } catch (const std::exception&) {
            // No thread to be had: each file is prepared and reported in turn.
        }
    }
    ~JournalledRun() override { stop_beside(); }
    JournalledRun(const JournalledRun&) = delete;
    JournalledRun& operator=(const JournalledRun&) = delete;

    Text path(int k) override { return files_[static_cast<std::size_t>(k)].first; }
    bool planned_path(int k, Text& to) override {
        if (plan_.empty()) return false;
        to = plan_[static_cast<std::size_t>(k)].to;
        return true;
    }
    Text tag() override { return request_.tag; }
    Text filter() override { return request_.filter; }
    bool before_rename(int k, const Text&, const Text& to) override {
        const Prepared& file = prepared(k, to);
        // The last file's outcome goes with this file's intent, in one write:
        // each rename is still preceded by its intent, and a run killed in
        // between leaves that intent as the last one without an outcome,
        // which the undo handles.
        pending_outcome_ += file.intent;
        journal_ok_ = journal_.write(pending_outcome_);
        pending_outcome_.clear();
        return journal_ok_;
    }
    RenameOutcome rename(FileSystem& fs, int k, const Text& from, const Text& to) override {
        if (Objection refused = refusal(k)) return *refused;  // nothing is asked of the system
        const Prepared& file = current(k);
        RenameOutcome outcome;
        if (!file.looked || clock_.milliseconds() - file.looked_at > kFreshLookMilliseconds) {
            outcome = fs.rename(from, to);
        } else if (!file.still_a_file) {
            return RenameOutcome::gone;
        } else {
            outcome = fs.rename_seen_file(from, to);
        }
        if (outcome == RenameOutcome::renamed && case_only(k, from, to) &&
            case_kept(fs, to, files_[static_cast<std::size_t>(k)].second.name))
            return RenameOutcome::failed;
        return outcome;
    }
    void after_rename(int k, const Text&, const Text&, RenameOutcome outcome) override {
        append_outcome_line(pending_outcome_, k, outcome);
        tally_.count(outcome);
        if (thread_.joinable()) {
            renaming_.outcomes.push_back(outcome);
        } else {
            report(k, current(k).to, outcome);
        }
    }

    struct Result {
        Tally tally;
        bool journal_ok;  // every entry handed to the system
    };
    // Once the run is over: the last outcome into the journal, and every
    // report made.
    Result finish() {
        stop_beside();
        if (journal_ok_ && !pending_outcome_.empty())
            journal_ok_ = journal_.write(pending_outcome_);
        pending_outcome_.clear();
        return {tally_, journal_ok_};
    }

private:
    // A file made ready for its rename.
    struct Prepared {
        Text to;
        // What the look found: a file (or a folder, or nothing, in its
        // place). Not looked, or no answer: left to the rename, which looks
        // itself and tells a missing file from a failed look.
        bool looked = false;
        bool still_a_file = false;
        std::uint64_t looked_at = 0;  // when, by the run's clock
        std::string intent;           // its journal line
    };
    // Files handed between the threads together: one hand-over costs about
    // as much as a file's preparing.
    struct Chunk {
        int first = 0;
        std::vector<Prepared> files;
        std::vector<RenameOutcome> outcomes;  // of the first files, as the run gets them
    };
    static constexpr int kChunkFiles = 16;
    static constexpr std::uint64_t kFreshLookMilliseconds = 50;

    // The run's loop, which it shares with the window, computes the new path
    // again when the file's turn comes; here it is needed ahead of that, for
    // the look, the key and the intent, on the other core.
    Prepared prepare(int k) {
        Text to;
        if (!planned_path(k, to))
            new_path_of(request_, files_[static_cast<std::size_t>(k)].first, to);
        return prepare(k, std::move(to));
    }
    // A new name that differs from the old one in case alone.
    bool case_only(int k, const Text& from, const Text& to) {
        const std::string& name = files_[static_cast<std::size_t>(k)].second.name;
        std::string_view folder = folder_of(from, name);
        if (from == to || to.size() != from.size() || !to.starts_with(folder)) return false;
        std::string_view new_name = std::string_view(to).substr(folder.size());
        std::string key = fs_.name_key(name);
        return !key.empty() && key == fs_.name_key(new_name);
    }
    // Wine answers a rename that changes only the case as done and keeps
    // the old case: what the folder now holds tells (a search gives the name
    // as stored). When it cannot be read, the answer stands.
    static bool case_kept(FileSystem& fs, const Text& to, const std::string& old_name) {
        DirectoryEntry entry;
        bool unreadable = false;
        std::unique_ptr<DirectorySearch> search = fs.open_search(to, entry, unreadable);
        if (!search) return false;
        return entry.name == old_name;
    }
    Objection refusal(int k) const {
        return plan_.empty() ? std::nullopt : plan_[static_cast<std::size_t>(k)].refused;
    }
    Prepared prepare(int k, Text to) {
        const auto& [from, entry] = files_[static_cast<std::size_t>(k)];
        Prepared file;
        file.to = std::move(to);
        file.looked_at = clock_.milliseconds();
        // A file the rule refuses is journalled onto its own path: whatever
        // reads the journal, an undo has nothing to take back.
        if (refusal(k)) {
            append_intent_line(file.intent, k, from, from, entry);
            return file;
        }
        // A name the rename refuses by its text alone is left to the rename.
        if (!fs_.check_names(from, file.to)) {
            if (std::optional<PathInfo> info = fs_.info(from)) {
                file.looked = true;
                file.still_a_file = !info->is_folder;
            }
        }
        // The new path as the system resolves it here: where an undo, maybe
        // run from another folder, will find the file.
        std::optional<PathKey> key = fs_.key_of(file.to);
        append_intent_line(file.intent, k, from, key ? key->resolved : file.to, entry);
        return file;
    }
    void report(int k, const Text& to, RenameOutcome outcome) {
        const auto& [from, entry] = files_[static_cast<std::size_t>(k)];
        reporter_.file({from, to, outcome, !refusal(k) && moves(fs_, from, entry.name, to)});
        reporter_.progress(k + 1, static_cast<int>(files_.size()));
    }
    void report(const Chunk& chunk) {
        for (std::size_t i = 0; i < chunk.outcomes.size(); ++i)
            report(chunk.first + static_cast<int>(i), chunk.files[i].to, chunk.outcomes[i]);
    }

    Prepared& current(int k) {
        return renaming_.files[static_cast<std::size_t>(k - renaming_.first)];
    }
    // File k, made ready beside the run or here; to is the new path the run
    // computed, which the journal must hold.
    const Prepared& prepared(int k, const Text& to) {
        if (!thread_.joinable()) {
            renaming_.first = k;
            renaming_.files.assign(1, prepare(k, to));
            return renaming_.files.front();
        }
        if (k == renaming_.first + static_cast<int>(renaming_.files.size())) take_next_chunk();
        Prepared& file = current(k);
        if (file.to != to) file = prepare(k, to);  // the run's own new path counts
        return file;
    }
    void take_next_chunk() {
        if (!renaming_.files.empty()) behind_.push(std::move(renaming_));
        renaming_ = Chunk();
        // The thread beside prepares every chunk up to the last file, and
        // nothing closes the hand-over while the run still asks.
        ahead_.pop(renaming_);
    }
    // Every report made, and the thread beside the run ended.
    void stop_beside() {
        if (!thread_.joinable()) return;
        if (!renaming_.outcomes.empty()) behind_.push(std::move(renaming_));
        renaming_ = Chunk();
        ahead_.close();   // a chunk prepared for a run that ended early is dropped
        behind_.close();  // what is left is reported, then the thread ends
        thread_.join();
    }
    // The thread beside the run: it reports the chunks renamed and prepares
    // the next, one chunk ahead (the hand-over ahead holds one).
    void work_beside() {
        const int count = static_cast<int>(files_.size());
        Chunk done;
        for (int next = 0; next < count;) {
            while (behind_.try_pop(done)) report(done);
            Chunk chunk;
            chunk.first = next;
            for (int end = std::min(count, next + kChunkFiles); next < end; ++next)
                chunk.files.push_back(prepare(next));
            if (!ahead_.push(std::move(chunk))) break;  // the run has ended
        }
        while (behind_.pop(done)) report(done);
    }

    FileSystem& fs_;
    const RenameRequest& request_;
    const std::vector<ListedFile>& files_;
    const std::vector<PlannedRename>& plan_;
    JournalWriter& journal_;
    Reporter& reporter_;
    Clock& clock_;
    Tally tally_;
    bool journal_ok_ = true;
    // The last outcome, not yet written; the next intent is added to it.
    std::string pending_outcome_;
    Chunk renaming_;            // the chunk of files the run is renaming
    HandOver<Chunk> ahead_{1};  // prepared, for the run
    HandOver<Chunk> behind_;    // renamed, for their reports
    std::thread thread_;
};

}  // namespace

ListedFiles list_files(FileSystem& fs, const RenameRequest& request) {
    Collector collector(request.subfolders);
    collect_files(fs, request.folder, request.pattern, collector);
    ListedFiles listed = std::move(collector.listed);
    if (!request.replace) return listed;
    put_in_order(listed.files, request.order, fs);
    Replacer replacer(*request.replace, fs);
    listed.plan.reserve(listed.files.size());
    for (const ListedFile& file : listed.files) {
        PlannedRename planned;
        planned.refused = replacer.next(folder_of(file), file.second, planned.to);
        listed.plan.push_back(std::move(planned));
    }
    return listed;
}

int apply_renames(FileSystem& fs, const RenameRequest& request, const ListedFiles& listed,
                  JournalWriter& journal, Reporter& reporter, Clock& clock) {
    for (const Text& folder : listed.unreadable_folders) reporter.folder_unreadable(folder);
    if (!journal.write(journal_header(request.walk)) || !journal.flush()) return kCannotGoOn;
    JournalledRun run(fs, request, listed, journal, reporter, clock);
    int count = static_cast<int>(listed.files.size());
    if (request.walk == TextWalk::wtf8) {
        run_renames<TextWalk::wtf8>(fs, request.rule, count, run);
    } else {
        run_renames(fs, request.rule, count, run);
    }
    JournalledRun::Result result = run.finish();
    bool flushed = journal.flush();
    Tally& tally = result.tally;
    tally.unreadable_folders = static_cast<int>(listed.unreadable_folders.size());
    reporter.summary(tally.files, tally.ok, tally.failed, true);
    if (!result.journal_ok || !flushed) return kCannotGoOn;
    return tally.status();
}

}  // namespace velmora::cli
