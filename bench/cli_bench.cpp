// Scale figures for velmora-cli's work, timed inside the process (Wine's
// start-up would swamp a small margin), each against the bare Win32 loop
// doing the same file-system work in the same run. It prints figures; it
// passes no verdict.
//
//   cli_bench preview ROOT [ROUNDS]       bare FindFirstFileA walk vs a preview
//   cli_bench preview-memory ROOT         a preview alone, for its peak memory
//   cli_bench run TREE_A TREE_B JOURNAL [ROUNDS]
//                                         --apply on B with its journal
//                                         (JOURNAL.1, .2 ...), then its undo,
//                                         against bare MoveFileA loops on A
//                                         (there and back), interleaved
// With --unicode as the last argument, the same for velmora-cli --unicode,
// against bare FindFirstFileExW walks and MoveFileExW loops on \\?\ paths.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "cli/console.h"
#include "cli/journal_file.h"
#include "cli/runs.h"
#include "cli/system_clock.h"
#include "core/preview.h"
#include "core/scan.h"
#include "platform/win32/unicode_file_system.h"
#include "platform/win32/whole_file.h"
#include "platform/win32/win32_file_system.h"

namespace velmora::cli {
namespace {

using bench::bare_walk;
using bench::print_memory;
using bench::seconds;

// The JSON lines go where a script's redirection would send them, nowhere.
struct Discarded {
    Discarded() : saved(GetStdHandle(STD_OUTPUT_HANDLE)) {
        nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
        SetStdHandle(STD_OUTPUT_HANDLE, nul);
    }
    ~Discarded() {
        SetStdHandle(STD_OUTPUT_HANDLE, saved);
        CloseHandle(nul);
    }
    HANDLE saved, nul;
};

bool unicode = false;  // velmora-cli --unicode's work, and its bare loops

RenameRequest request_for(const std::string& root) {
    RenameRequest request;
    request.folder = root;
    request.subfolders = true;
    request.tag = "TAG";
    if (unicode) request.walk = TextWalk::wtf8;
    return request;
}

std::unique_ptr<FileSystem> file_system() {
    if (unicode) return std::make_unique<Win32UnicodeFileSystem>();
    return std::make_unique<Win32FileSystem>();
}

// The trees are ASCII paths of drive Z:.
std::wstring long_path(const std::string& path) {
    return L"\\\\?\\" + std::wstring(path.begin(), path.end());
}

// The bare walk of the mode; gives how many files it found.
std::size_t timed_bare_walk(const std::string& root) {
    if (unicode) {
        std::vector<std::wstring> files;
        bench::bare_walk_wide(long_path(root), files);
        return files.size();
    }
    std::vector<std::string> files;
    bare_walk(root, files);
    return files.size();
}

int bench_preview(const std::string& root, int rounds) {
    std::unique_ptr<FileSystem> fs = file_system();
    std::vector<double> walk_times, preview_times;
    std::size_t walked = 0;
    int predicted = 0;
    // Round 0 is not counted: Wine's own services are still starting beside
    // it, and the tree's folders are not yet in the system's cache.
    for (int round = 0; round <= rounds; ++round) {
        double start = seconds();
        walked = timed_bare_walk(root);
        if (round > 0) walk_times.push_back(seconds() - start);

        Discarded discarded;
        Stream out(STD_OUTPUT_HANDLE);
        if (unicode) out.use_unicode();
        struct Counting : JsonReporter {
            using JsonReporter::JsonReporter;
            void file(const FileReport& report) override {
                ++files;
                JsonReporter::file(report);
            }
            int files = 0;
        } reporter(out);
        start = seconds();
        preview_renames(*fs, request_for(root), reporter);
        out.flush();
        if (round > 0) preview_times.push_back(seconds() - start);
        predicted = reporter.files;
    }
    std::sort(walk_times.begin(), walk_times.end());
    std::sort(preview_times.begin(), preview_times.end());
    double walk = walk_times[walk_times.size() / 2],
           preview = preview_times[preview_times.size() / 2];
    std::printf("files: walked %zu, predicted %d\n", walked, predicted);
    std::printf("bare walk: median %.3f s, best %.3f s (%d rounds)\n", walk, walk_times.front(),
                rounds);
    std::printf("preview, JSON lines written: median %.3f s, best %.3f s\n", preview,
                preview_times.front());
    std::printf("ratio preview / walk (medians): %.2f\n", preview / walk);
    print_memory();
    return predicted == static_cast<int>(walked) ? 0 : 1;
}

// Where a preview's time goes: the walk alone, then with each file's new
// path, then with its prediction, each the median of its rounds.
int bench_preview_parts(const std::string& root, int rounds) {
    Win32FileSystem fs;
    RenameRequest request = request_for(root);
    struct Part : FileCollector {
        Part(FileSystem& fs, const RenameRequest& request, int depth)
            : predictor(fs), request(request), depth(depth) {}
        void folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                         const std::vector<DirectoryEntry>& subfolders) override {
            if (depth >= 2) predictor.folder_read(folder, files, subfolders);
        }
        void found(const Text& path, const DirectoryEntry& entry) override {
            if (depth < 1) return;
            Text to = compute_new_path(path, request.rule, request.tag, request.filter);
            if (depth < 2) return;
            std::string_view folder(path.data(), path.size() - entry.name.size());
            ok += predictor.predict(folder, entry, to).outcome == RenameOutcome::renamed;
        }
        bool include_subfolders() override { return true; }
        RenamePredictor predictor;
        const RenameRequest& request;
        int depth, ok = 0;
    };
    const char* names[] = {"walk, nothing done a file", "walk + new path",
                           "walk + new path + prediction"};
    std::vector<double> times[3];
    for (int round = 0; round <= rounds; ++round) {
        for (int depth = 0; depth < 3; ++depth) {
            Part part(fs, request, depth);
            double start = seconds();
            collect_files(fs, root, "*.*", part);
            if (round > 0) times[depth].push_back(seconds() - start);
        }
    }
    for (int depth = 0; depth < 3; ++depth) {
        std::sort(times[depth].begin(), times[depth].end());
        std::printf("%s: median %.3f s\n", names[depth], times[depth][times[depth].size() / 2]);
    }
    return 0;
}

// The preview alone, for its memory: the bare walk's list of every path is
// not there to share the peak.
int bench_preview_memory(const std::string& root) {
    std::unique_ptr<FileSystem> fs = file_system();
    Discarded discarded;
    Stream out(STD_OUTPUT_HANDLE);
    if (unicode) out.use_unicode();
    JsonReporter reporter(out);
    double start = seconds();
    preview_renames(*fs, request_for(root), reporter);
    out.flush();
    std::printf("preview alone: %.3f s\n", seconds() - start);
    print_memory();
    return 0;
}

// The bare loop, file by file between velmora-cli's renames: before each
// rename it asks for, one MoveFileA of the bare loop on the other tree
// (there in the walk's order, back newest first), timed on its own. A
// rename's cost drifts by more than a tenth within a minute on a shared
// machine; interleaved, both loops see the same disk at the same moment.
template <typename Base>
class InterleavedFileSystem : public Base {
public:
    explicit InterleavedFileSystem(const std::vector<std::string>& bare_files)
        : bare_files_(bare_files) {
        for (const std::string& path : bare_files) bare_wide_.push_back(long_path(path));
    }
    RenameOutcome rename(const std::string& from, const std::string& to) override {
        bare_step();
        return Base::rename(from, to);
    }
    RenameOutcome rename_seen_file(const std::string& from, const std::string& to) override {
        bare_step();
        return Base::rename_seen_file(from, to);
    }
    // The bare loop's next steps go the other way (for the undo).
    void turn_back() {
        back_ = true;
        next_ = bare_files_.size();
    }
    double bare_seconds = 0;
    int bare_moved = 0, bare_steps = 0;

private:
    // One rename there (forward) or back, of the bare loop's kind.
    bool bare_move(std::size_t i, bool forward) {
        if (unicode) {
            const std::wstring& path = bare_wide_[i];
            std::wstring other = path.substr(0, path.size() - 4) + L"TAG.txt";
            return MoveFileExW(forward ? path.c_str() : other.c_str(),
                               forward ? other.c_str() : path.c_str(), MOVEFILE_COPY_ALLOWED);
        }
        const std::string& path = bare_files_[i];
        std::string other = path.substr(0, path.size() - 4) + "TAG.txt";
        return MoveFileA(forward ? path.c_str() : other.c_str(),
                         forward ? other.c_str() : path.c_str());
    }
    void bare_step() {
        double start = seconds();
        if (!back_ && next_ < bare_files_.size()) {
            bare_moved += bare_move(next_++, true) ? 1 : 0;
        } else if (back_ && next_ > 0) {
            bare_moved += bare_move(--next_, false) ? 1 : 0;
        }
        ++bare_steps;
        bare_seconds += seconds() - start;
    }

    const std::vector<std::string>& bare_files_;
    std::vector<std::wstring> bare_wide_;
    bool back_ = false;
    std::size_t next_ = 0;
};

// What the rounds add up.
struct Sums {
    double bare = 0, run = 0, back = 0, undo = 0;
};

// One round: --apply with its journal on one tree and the bare loop on an
// identical one, interleaved; then the undo of that journal and the bare
// loop back. velmora-cli's time is its whole run less the bare loop's steps
// inside it. Gives whether every rename was done both ways.
template <typename Interleaved>
bool run_round(Interleaved& fs, const RenameRequest& request,
               const std::vector<std::string>& bare_files, const std::string& journal_path,
               int round, Sums& sums) {
    std::string journal_name = journal_path + "." + std::to_string(round);
    std::wstring wide_journal(journal_name.begin(), journal_name.end());
    Discarded discarded;
    Stream out(STD_OUTPUT_HANDLE);
    if (unicode) out.use_unicode();
    JsonReporter reporter(out);

    auto listed = list_files(fs, request);  // the scan is not timed
    double start = seconds();
    auto journal = JournalFile::create(wide_journal);
    if (!journal) {
        std::fprintf(stderr, "cannot make the journal\n");
        return false;
    }
    SystemClock clock;
    int status = apply_renames(fs, request, listed, *journal, reporter, clock);
    journal.reset();
    out.flush();
    double bare = fs.bare_seconds, run = seconds() - start - bare;
    int moved = fs.bare_moved;

    fs.turn_back();
    fs.bare_seconds = 0;
    fs.bare_moved = 0;
    start = seconds();
    std::string bytes;
    read_whole_file(wide_journal, bytes);
    int undo_status = undo_journal(fs, read_journal(bytes), true, reporter);
    out.flush();
    double bare_back = fs.bare_seconds, undo = seconds() - start - bare_back;

    sums.bare += bare;
    sums.run += run;
    sums.back += bare_back;
    sums.undo += undo;
    std::printf(
        "round %d: bare loop %.3f s, --apply with its journal %.3f s (%.3f); bare loop "
        "back %.3f s, undo --apply %.3f s (%.3f)\n",
        round, bare, run, run / bare, bare_back, undo, undo / bare_back);
    return listed.files.size() == bare_files.size() &&
           moved == static_cast<int>(bare_files.size()) && fs.bare_moved == moved &&
           status == kAllDone && undo_status == kAllDone;
}

int bench_run(const std::string& tree_a, const std::string& tree_b, const std::string& journal_path,
              int rounds) {
    Sleep(3000);  // Wine's own services start beside the first seconds of a process
    std::vector<std::string> bare_files;
    bench::bare_walk(tree_a, bare_files);
    RenameRequest request = request_for(tree_b);
    Sums sums;
    bool all_done = true;
    for (int round = 1; round <= rounds; ++round) {
        if (unicode) {
            InterleavedFileSystem<Win32UnicodeFileSystem> fs(bare_files);
            all_done = run_round(fs, request, bare_files, journal_path, round, sums) && all_done;
        } else {
            InterleavedFileSystem<Win32FileSystem> fs(bare_files);
            all_done = run_round(fs, request, bare_files, journal_path, round, sums) && all_done;
        }
    }
    std::printf("files: %zu, every rename done both ways: %s\n", bare_files.size(),
                all_done ? "yes" : "NO");
    std::printf("ratio --apply / bare loop, %d rounds: %.3f\n", rounds, sums.run / sums.bare);
    std::printf("ratio undo --apply / bare loop back, %d rounds: %.3f\n", rounds,
                sums.undo / sums.back);
    print_memory();
    return all_done ? 0 : 1;
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[argc - 1], "--unicode") == 0) {
        velmora::cli::unicode = true;
        --argc;
    }
    if (argc >= 3 && std::strcmp(argv[1], "preview") == 0) {
        return velmora::cli::bench_preview(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    if (argc >= 3 && std::strcmp(argv[1], "preview-parts") == 0) {
        return velmora::cli::bench_preview_parts(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    if (argc >= 3 && std::strcmp(argv[1], "preview-memory") == 0) {
        return velmora::cli::bench_preview_memory(argv[2]);
    }
    if (argc >= 5 && std::strcmp(argv[1], "run") == 0) {
        return velmora::cli::bench_run(argv[2], argv[3], argv[4],
                                       argc >= 6 ? std::atoi(argv[5]) : 2);
    }
    std::fprintf(stderr,
                 "usage: cli_bench preview ROOT [ROUNDS] | preview-parts ROOT [ROUNDS] | "
                 "preview-memory ROOT | run TREE_A TREE_B JOURNAL [ROUNDS]\n");
    return 2;
}
