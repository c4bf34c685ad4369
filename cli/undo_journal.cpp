// velmora-cli undo: renames back what a journal says was renamed, newest
// first, each file only when it is still the run's and its old path is free.
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "cli/runs_shared.h"
#include "core/preview.h"
#include "core/wtf8.h"

namespace velmora::cli {
namespace {

// What stands at each path, as the disk says, after the renames this undo
// has made or, in a preview, would have made.
//
// The preview of a run asks RenamePredictor the same kind of question, but
// the predictor keeps names only: whether a name is taken in a folder. The
// undo must know which file stands at a path (its size and times, to tell
// the run's file from another one put there since), so it keeps the
// identity each path would hold; a name set cannot say that.
class UndoView {
public:
    // A view for an undo that renames needs no memory of its own: the disk
    // is the truth.
    UndoView(FileSystem& fs, bool simulated) : fs_(fs), simulated_(simulated) {}
    std::optional<PathInfo> info(const Text& path) {
        if (!simulated_) return fs_.info(path);
        std::optional<PathKey> key = fs_.key_of(path);
        if (key) {
            auto moved = moved_.find(key->full);
            if (moved != moved_.end()) return moved->second;
        }
        return fs_.info(path);
    }
    void moved(const Text& from, const Text& to, const PathInfo& info) {
        if (!simulated_) return;
        std::optional<PathKey> from_key = fs_.key_of(from), to_key = fs_.key_of(to);
        if (from_key) moved_[from_key->full] = std::nullopt;
        if (to_key) moved_[to_key->full] = info;
    }

private:
    FileSystem& fs_;
    bool simulated_;
    std::map<std::string, std::optional<PathInfo>> moved_;
};

// The file the walk saw: size and times. A file renamed into a name freed a
// moment before in the same folder gets that name's creation time back on
// NTFS ("tunnelling"), so for a new path that was the old path of another
// entry the creation time does not count.
bool same_file(const PathInfo& info, const JournalEntry& entry, bool chained) {
    return !info.is_folder && info.size == entry.size && info.written == entry.written &&
           (chained || info.created == entry.created);
}

// Which entries an undo takes back: each rename done, the last intent
// without an outcome (the run may have been killed in that rename), and a
// rename the system reported failed for no reason of the names (a share
// whose connection dropped after the server renamed the file, before its
// answer came back). The last two are checked like every entry: only the
// run's file at its new path goes back, and only onto a free old path.
bool undone(const JournalContents& journal, std::size_t i) {
    const JournalEntry& entry = journal.entries[i];
    switch (entry.state) {
        case JournalEntry::State::done:
            return true;
        case JournalEntry::State::intended:
            return i + 1 == journal.entries.size();
        case JournalEntry::State::failed:
            break;
    }
    return entry.failure == RenameOutcome::failed;
}

// One journal entry as the undo finds it: where the run left its file, and
// what stands there and at the old path now.
class Finding {
public:
    Finding(FileSystem& fs, UndoView& view, const JournalEntry& entry, bool exact,
            const std::function<bool(const std::string&)>& renamed_from)
        : entry(entry),
          exact(exact),
          new_key(fs.key_of(entry.new_path)),
          old_key(fs.key_of(entry.old_path)),
          now(new_key ? new_key->resolved : entry.new_path),
          at_new(view.info(now)),
          ours_at_new(is_ours(at_new, renamed_from)),
          view_(view),
          renamed_from_(renamed_from) {}

    // What stands at the old path: looked at only when a case asks.
    const std::optional<PathInfo>& at_old() {
        if (!old_looked_) at_old_ = view_.info(entry.old_path);
        old_looked_ = true;
        return at_old_;
    }
    bool ours_at_old() { return is_ours(at_old(), renamed_from_); }
    // Only the case of the path changed: both paths name one entry.
    bool same_entry() const { return new_key && old_key && new_key->full == old_key->full; }

    const JournalEntry& entry;
    // Both paths are texts of the journal's kind (in WTF-8, valid WTF-8).
    const bool exact;
    const std::optional<PathKey> new_key, old_key;
    const Text now;  // the new path, as the system resolved it when the run wrote it
    const std::optional<PathInfo> at_new;
    const bool ours_at_new;  // the run's file stands at its new path

private:
    // The file the run renamed: the identity the walk saw, or the same but
    // for a creation time that tunnelling may have changed.
    bool is_ours(const std::optional<PathInfo>& info,
                 const std::function<bool(const std::string&)>& renamed_from) const {
        if (!info) return false;
        if (same_file(*info, entry, false)) return true;
        return same_file(*info, entry, true) && new_key && renamed_from(new_key->full);
    }

    UndoView& view_;
    const std::function<bool(const std::string&)>& renamed_from_;
    std::optional<PathInfo> at_old_;
    bool old_looked_ = false;
};

// What the undo does with an entry: rename it back, or leave it with the
// outcome reported.
struct Decision {
    enum class Act { rename_back, predict_back, nothing_to_do, report } act;
    RenameOutcome outcome = RenameOutcome::renamed;
};

// The cases of an undo, in the order they are asked; the first that fits an
// entry decides. They are the README's table of what undo does.
struct UndoCase {
    const char* what;
    bool (*fits)(Finding& f, bool apply);
    Decision (*decide)(Finding& f);
};

constexpr UndoCase kUndoCases[] = {
    {.what = "a path that is no text of the journal's kind: refused (not-exact), never guessed at",
     .fits = [](Finding& f, bool) { return !f.exact; },
     .decide =
         [](Finding&) {
             return Decision{Decision::Act::report, RenameOutcome::not_exact};
         }},
    {.what = "renamed onto itself (the same path): nothing to do",
     .fits =
         [](Finding& f, bool) {
             return !f.new_key || !f.old_key || (f.same_entry() && f.now == f.entry.old_path);
         },
     .decide = [](Finding&) { return Decision{Decision::Act::nothing_to_do}; }},
    {.what = "only the case changed: the same file, renamed back if it is the run's",
     .fits = [](Finding& f, bool) { return f.same_entry(); },
     .decide =
         [](Finding& f) {
             if (!f.ours_at_new) return Decision{Decision::Act::report, RenameOutcome::gone};
             return Decision{Decision::Act::rename_back};
         }},
    {.what = "the run's file at its new path: renamed back (a taken old path refuses it)",
     .fits = [](Finding& f, bool apply) { return apply && f.ours_at_new; },
     .decide = [](Finding&) { return Decision{Decision::Act::rename_back}; }},
    {.what = "the run's file at its old path and not at the new one: never renamed, or "
             "undone already",
     .fits = [](Finding& f, bool) { return f.at_old() && f.ours_at_old() && !f.ours_at_new; },
     .decide = [](Finding&) { return Decision{Decision::Act::nothing_to_do}; }},
    {.what = "something at the old path: left alone (exists when the run's file waits at the "
             "new path, gone when it is not there)",
     .fits = [](Finding& f, bool) { return f.at_old().has_value(); },
     .decide =
         [](Finding& f) {
             return Decision{Decision::Act::report,
                             f.ours_at_new ? RenameOutcome::exists : RenameOutcome::gone};
         }},
    {.what = "nothing, or another file, at the new path: gone",
     .fits = [](Finding& f, bool) { return !f.ours_at_new; },
     .decide =
         [](Finding&) {
             return Decision{Decision::Act::report, RenameOutcome::gone};
         }},
    {.what = "preview: the run's file at its new path, its old path free",
     .fits = [](Finding&, bool) { return true; },
     .decide = [](Finding&) { return Decision{Decision::Act::predict_back}; }},
};

}  // namespace

int undo_journal(FileSystem& fs, const JournalContents& journal, bool apply, Reporter& reporter) {
    UndoView view(fs, !apply);
    Tally tally;
    const std::vector<JournalEntry>& entries = journal.entries;
    // Keys of the paths the run renamed from, read the first time a file
    // matches but for its creation time.
    std::optional<std::set<std::string>> old_paths;
    const std::function<bool(const std::string&)> renamed_from = [&](const std::string& key) {
        if (!old_paths) {
            old_paths.emplace();
            for (const JournalEntry& entry : entries) {
                if (std::optional<PathKey> k = fs.key_of(entry.old_path))
                    old_paths->insert(k->full);
            }
        }
        return old_paths->count(key) > 0;
    };
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (!undone(journal, i)) continue;
        const JournalEntry& entry = entries[i];
        bool exact =
            journal.texts != TextWalk::wtf8 || (is_wtf8(entry.old_path) && is_wtf8(entry.new_path));
        Finding found(fs, view, entry, exact, renamed_from);
        FileReport report{found.now, entry.old_path, RenameOutcome::renamed,
                          moves_folder(found.new_key, found.old_key)};
        const UndoCase* which = kUndoCases;
        while (!which->fits(found, apply)) ++which;
        Decision decision = which->decide(found);
        switch (decision.act) {
            case Decision::Act::nothing_to_do:
                report.nothing_to_do = true;
                break;
            case Decision::Act::report:
                report.outcome = decision.outcome;
                break;
            case Decision::Act::rename_back:
                // The file was just seen at its new path with the identity the
                // run recorded; the rename itself refuses a taken old path.
                if (apply) report.outcome = fs.rename_seen_file(found.now, entry.old_path);
                break;
            case Decision::Act::predict_back: {
                std::optional<PathInfo> folder = view.info(found.old_key->folder_path);
                report.outcome =
                    fs.check_names(found.now, entry.old_path)
                        .value_or(folder && folder->is_folder ? RenameOutcome::renamed
                                                              : RenameOutcome::no_folder);
                break;
            }
        }
        if (!report.nothing_to_do && report.outcome == RenameOutcome::renamed && found.at_new) {
            view.moved(found.now, entry.old_path, *found.at_new);
        }
        tally.count(report.outcome);
        reporter.file(report);
        reporter.progress(tally.files, 0);
    }
    reporter.summary(tally.files, tally.ok, tally.failed, apply);
    return tally.status();
}

}  // namespace velmora::cli
