// velmora-cli scan: the files 先看看 would list, each as the walk finds it.
#include "cli/runs_shared.h"
#include "core/scan.h"

namespace velmora::cli {
namespace {

// Passes each file the walk finds straight to the reporter, keeping no list and no file count.
class Lister : public FileCollector {
public:
    Lister(Reporter& reporter, bool subfolders) : reporter_(reporter), subfolders_(subfolders) {}
    void found(const Text& path, const DirectoryEntry&) override { reporter_.found(path); }
    void folder_unreadable(const Text& folder) override {
        ++tally.unreadable_folders;
        reporter_.folder_unreadable(folder);
    }
    bool include_subfolders() override { return subfolders_; }

    // Public so scan_files can read the status once the walk returns.
    Tally tally;

private:
    Reporter& reporter_;
    bool subfolders_;
};

}  // namespace

int scan_files(FileSystem& fs, const Text& folder, const Text& pattern, bool subfolders,
               Reporter& reporter) {
    Lister lister(reporter, subfolders);
    collect_files(fs, folder, pattern, lister);
    // Files are never counted, so the status is kSomeFailed only when some folder could not be
    // read, and kAllDone otherwise.
    return lister.tally.status();
}

}  // namespace velmora::cli
