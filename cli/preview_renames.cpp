// velmora-cli suffix/prefix without --apply: each file's new path and the
// outcome the run would have, reported as the walk finds the file.
#include "cli/hand_over.h"
#include "cli/runs_shared.h"
#include "core/preview.h"
#include "core/scan.h"

#include <exception>
#include <optional>
#include <thread>

namespace velmora::cli {
namespace {

// The preview reports each file as the walk finds it: nothing of the list is
// kept, and the walk's reading of each folder serves the prediction too. A
// replace in natural order keeps one folder's files until the walk leaves
// that folder (its names sorted first); in the order of times, every file
// until the walk ends.
class Previewer : public FileCollector {
public:
    Previewer(FileSystem& fs, const RenameRequest& request, Reporter& reporter)
        : predictor_(fs), request_(request), reporter_(reporter), fs_(fs) {
        if (request.replace) replacer_.emplace(*request.replace, fs);
    }
    void folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                     const std::vector<DirectoryEntry>& subfolders) override {
        predictor_.folder_read(folder, files, subfolders);
    }
    void found(const Text& path, const DirectoryEntry& entry) override {
        if (!replacer_ || request_.order == Order::listed) return predict(path, entry);
        // A folder's files come together: the first of the next folder's
        // lets the last folder's go.
        if (request_.order == Order::natural && !waiting_.empty() &&
            folder_of(waiting_.back()) != folder_of(path, entry.name))
            predict_waiting();
        waiting_.emplace_back(path, entry);
    }
    void folder_unreadable(const Text& folder) override {
        ++tally.unreadable_folders;
        reporter_.folder_unreadable(folder);
    }
    bool include_subfolders() override { return request_.subfolders; }

    // Once the walk has ended: the files still kept, in their order.
    void finish() { predict_waiting(); }

    Tally tally;

private:
    void predict_waiting() {
        put_in_order(waiting_, request_.order, fs_);
        for (const auto& [path, entry] : waiting_) predict(path, entry);
        waiting_.clear();
    }
    void predict(const Text& path, const DirectoryEntry& entry) {
        std::string_view folder = folder_of(path, entry.name);
        leaving_for(folder);
        if (!replacer_) {
            new_path_of(request_, path, new_path_);
        } else if (Objection refused = replacer_->next(folder, entry, new_path_)) {
            // The rule's own refusals ask the system nothing.
            tally.count(*refused);
            reporter_.file({path, new_path_, *refused, false});
            return;
        }
        RenamePredictor::Prediction prediction = predictor_.predict(folder, entry, new_path_);
        tally.count(prediction.outcome);
        reporter_.file({path, new_path_, prediction.outcome, prediction.moves});
    }
    // replace never moves a file out of its folder: in the walk's order a
    // folder whose files are all predicted is never asked of again, and its
    // names can go. (The order of times goes back and forth: it keeps them.)
    void leaving_for(std::string_view folder) {
        if (!replacer_ || request_.order == Order::modified || folder == last_folder_) return;
        if (!last_folder_.empty()) predictor_.forget_folder(last_folder_);
        last_folder_.assign(folder);
    }

    RenamePredictor predictor_;
    const RenameRequest& request_;
    Reporter& reporter_;
    FileSystem& fs_;
    std::optional<Replacer> replacer_;
    std::vector<ListedFile> waiting_;  // kept for their order
    Text last_folder_;                 // of the last file predicted
    Text new_path_;                    // one buffer for every file's new path
};

// Gives what a walk finds to a collector on a thread of its own, in the same
// order. Reading a folder costs the system far more than predicting and
// reporting its files, so with a second core the walk goes at its own
// speed. The walk's thread only records the files and folders read, and
// hands them over a few thousand at a time (each hand-over is a call into
// the system). The collector must answer include_subfolders the same
// throughout.
class CollectorThread : public FileCollector {
public:
    explicit CollectorThread(FileCollector& target)
        : target_(target), subfolders_(target.include_subfolders()) {
        filling_.steps.reserve(kBatchSteps);
        try {
            thread_ = std::thread([this] { replay(); });
        } catch (const std::exception&) {
            // No thread to be had: the collector is called directly.
        }
    }
    ~CollectorThread() override { finish(); }
    CollectorThread(const CollectorThread&) = delete;
    CollectorThread& operator=(const CollectorThread&) = delete;

    void folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                     const std::vector<DirectoryEntry>& subfolders) override {
        if (!thread_.joinable()) return target_.folder_read(folder, files, subfolders);
        filling_.steps.push_back(
            {Step::Kind::folder_read, add_text(folder), {}, files, subfolders});
        hand_over_when_full();
    }
    void found(const Text& path, const DirectoryEntry& entry) override {
        if (!thread_.joinable()) return target_.found(path, entry);
        filling_.steps.push_back({Step::Kind::found, add_text(path), entry, {}, {}});
        hand_over_when_full();
    }
    void folder_unreadable(const Text& folder) override {
        if (!thread_.joinable()) return target_.folder_unreadable(folder);
        filling_.steps.push_back({Step::Kind::folder_unreadable, add_text(folder), {}, {}, {}});
        hand_over_when_full();
    }
    bool include_subfolders() override { return subfolders_; }

    // Hands over the rest and waits until the collector has had everything.
    void finish() {
        if (!thread_.joinable()) return;
        batches_.push(std::move(filling_));
        batches_.close();
        thread_.join();
    }

private:
    // A file found, a folder read or one not readable, with its path or
    // folder in the batch's texts.
    struct Step {
        enum class Kind { found, folder_read, folder_unreadable } kind;
        std::pair<std::size_t, std::size_t> text;  // where, how long
        DirectoryEntry entry;
        std::vector<DirectoryEntry> files, subfolders;
    };
    struct Batch {
        std::string texts;
        std::vector<Step> steps;
    };
    static constexpr std::size_t kBatchSteps = 4096;
    static constexpr std::size_t kBatchesWaiting = 4;  // bounds the memory held

    std::pair<std::size_t, std::size_t> add_text(const Text& text) {
        std::size_t at = filling_.texts.size();
        filling_.texts += text;
        return {at, text.size()};
    }
    void hand_over_when_full() {
        if (filling_.steps.size() < kBatchSteps) return;
        batches_.push(std::move(filling_));
        filling_ = Batch();
        filling_.steps.reserve(kBatchSteps);
    }
    void replay() {
        Text text;
        Batch batch;
        while (batches_.pop(batch)) {
            for (const Step& step : batch.steps) {
                text.assign(batch.texts, step.text.first, step.text.second);
                switch (step.kind) {
                    case Step::Kind::found:
                        target_.found(text, step.entry);
                        break;
                    case Step::Kind::folder_read:
                        target_.folder_read(text, step.files, step.subfolders);
                        break;
                    case Step::Kind::folder_unreadable:
                        target_.folder_unreadable(text);
                        break;
                }
            }
        }
    }

    FileCollector& target_;
    bool subfolders_;
    Batch filling_;
    HandOver<Batch> batches_{kBatchesWaiting};
    std::thread thread_;
};

}  // namespace

int preview_renames(FileSystem& fs, const RenameRequest& request, Reporter& reporter) {
    Previewer previewer(fs, request, reporter);
    {
        CollectorThread beside(previewer);
        collect_files(fs, request.folder, request.pattern, beside);
    }
    previewer.finish();
    const Tally& tally = previewer.tally;
    reporter.summary(tally.files, tally.ok, tally.failed, false);
    return tally.status();
}

}  // namespace velmora::cli
