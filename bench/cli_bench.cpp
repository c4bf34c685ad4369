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
//   cli_bench replace ROOT [ROUNDS]      replace's previews (below) against
//                                         bare walks, plain and sorted
//   cli_bench replace-parts ROOT [ROUNDS]
//                                         where a replace preview's time goes
//   cli_bench replace-memory ROOT ORDER  a replace preview alone, in ORDER
//                                         (natural, listed or modified)
//   cli_bench replace-run TREE_A TREE_B JOURNAL [ROUNDS]
//                                         replace --apply and its undo as run
//                                         above, against bare loops in the
//                                         run's order with its new names
// replace is timed with velmora-cli's rule of
//   replace ROOT --subfolders --find "(\d+)" --regex --with "IMG_{n:5}_$1"
// on trees of make_tree.py --photos (旅行照片 1 海边.jpg ...).
// With --unicode as the last argument, the same for velmora-cli --unicode,
// against bare FindFirstFileExW walks and MoveFileExW loops on \\?\ paths.
#include <windows.h>
// windows.h first: psapi.h builds on it.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_common.h"
#include "cli/console.h"
#include "cli/journal_file.h"
#include "cli/runs.h"
#include "cli/system_clock.h"
#include "core/pattern.h"
#include "core/preview.h"
#include "core/replace_rule.h"
#include "core/replace_template.h"
#include "core/run_order.h"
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

// The same walk with each folder's files sorted as replace's natural order
// sorts them.
std::size_t timed_bare_sorted_walk(const std::string& root) {
    if (unicode) {
        std::vector<std::wstring> files;
        bench::bare_sorted_walk_wide(long_path(root), files);
        return files.size();
    }
    std::vector<std::string> files;
    bench::bare_sorted_walk(root, files);
    return files.size();
}

// replace's rule as velmora-cli makes it of --find, --with and --regex
// (cli/main.cpp), the other options at their defaults: the stem, numbers
// from 1 by 1, every match, case as typed.
struct ReplaceSetup {
    std::unique_ptr<Pattern> pattern;
    ReplaceRule rule;
};
std::unique_ptr<ReplaceSetup> replace_setup(std::u16string_view find, std::u16string_view with,
                                            bool regex) {
    auto setup = std::make_unique<ReplaceSetup>();
    PatternError pattern_error;
    TemplateError template_error;
    setup->pattern = compile_pattern(find, {regex, false, false}, pattern_error);
    if (!setup->pattern || !parse_template(with, regex, setup->rule.replacement, template_error) ||
        !check_groups(setup->rule.replacement, setup->pattern->capture_count(),
                      setup->pattern->group_names(), template_error)) {
        std::fprintf(stderr, "the benchmark's rule does not compile\n");
        std::exit(2);
    }
    setup->rule.pattern = setup->pattern.get();
    return setup;
}
// --find "(\d+)" --regex --with "IMG_{n:5}_$1": the figures' rule.
std::unique_ptr<ReplaceSetup> digits_rule() {
    return replace_setup(u"(\\d+)", u"IMG_{n:5}_$1", true);
}
// --find 照片 --with "IMG_{n:5}": literal text, beside it, for where the time
// goes.
std::unique_ptr<ReplaceSetup> literal_rule() {
    return replace_setup(u"照片", u"IMG_{n:5}", false);
}

RenameRequest replace_request(const std::string& root, const ReplaceRule& rule, Order order) {
    RenameRequest request = request_for(root);
    request.tag.clear();
    request.replace = &rule;
    request.order = order;
    return request;
}

// What a preview reported: its files, and those it predicts renamed.
struct Predicted {
    int files = 0, renamed = 0;
};

// A reporter that also counts what it reports.
template <typename Base>
struct Counting : Base {
    using Base::Base;
    void file(const FileReport& report) override {
        ++counted.files;
        counted.renamed += report.outcome == RenameOutcome::renamed;
        Base::file(report);
    }
    Predicted counted;
};

// One preview, its JSON lines written (to NUL), as --json writes them, or
// with table its table (in English), as a redirection without --json gets
// it; gives its seconds.
double timed_preview(FileSystem& fs, const RenameRequest& request, Predicted& predicted,
                     bool table = false) {
    Discarded discarded;
    Stream out(STD_OUTPUT_HANDLE), err(STD_ERROR_HANDLE);
    if (unicode) {
        out.use_unicode();
        err.use_unicode();
    }
    Counting<JsonReporter> json(out);
    Counting<TableReporter> lines(out, err, TableReporter::Kind::preview, Language::english);
    double start = seconds();
    preview_renames(fs, request, table ? static_cast<Reporter&>(lines) : json);
    out.flush();
    double took = seconds() - start;
    predicted = table ? lines.counted : json.counted;
    return took;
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

        Predicted counted;
        double took = timed_preview(*fs, request_for(root), counted);
        if (round > 0) preview_times.push_back(took);
        predicted = counted.files;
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

// replace's previews, each round in turn: the bare walk, the bare walk
// sorted as the natural order sorts (the figure's measure), the figure's
// preview (natural order), and beside it, for where its time goes, the same
// rule in the listed order (no sort; against the plain walk), literal text
// in natural order (no regular expression), and the modified order (every
// file kept until the walk ends, then sorted by time), and the figure's
// preview writing its table instead of JSON lines.
int bench_replace_preview(const std::string& root, int rounds) {
    std::unique_ptr<FileSystem> fs = file_system();
    std::unique_ptr<ReplaceSetup> digits = digits_rule(), literal = literal_rule();
    struct Way {
        const char* name;
        const ReplaceRule* rule;  // null: a bare walk
        Order order;              // of the preview; natural: the sorted bare walk
        bool table = false;       // the table in place of JSON lines
    };
    const Way ways[] = {
        {"bare walk", nullptr, Order::listed},
        {"bare walk, each folder sorted", nullptr, Order::natural},
        {"preview, natural order", &digits->rule, Order::natural},
        {"preview, listed order", &digits->rule, Order::listed},
        {"preview, natural order, literal find", &literal->rule, Order::natural},
        {"preview, modified order", &digits->rule, Order::modified},
        {"preview, natural order, table (no --json)", &digits->rule, Order::natural, true},
    };
    constexpr std::size_t kWays = std::size(ways);
    struct Measured {
        std::vector<double> times;
        std::size_t files = 0;
        int renamed = 0;
    } measured[kWays];
    // Round 0 is not counted, as above.
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t i = 0; i < kWays; ++i) {
            const Way& way = ways[i];
            Measured& m = measured[i];
            double took;
            if (!way.rule) {
                double start = seconds();
                m.files = way.order == Order::natural ? timed_bare_sorted_walk(root)
                                                      : timed_bare_walk(root);
                took = seconds() - start;
                m.renamed = static_cast<int>(m.files);
            } else {
                Predicted counted;
                took = timed_preview(*fs, replace_request(root, *way.rule, way.order), counted,
                                     way.table);
                m.files = static_cast<std::size_t>(counted.files);
                m.renamed = counted.renamed;
            }
            if (round > 0) m.times.push_back(took);
        }
    }
    bool all = true;
    for (std::size_t i = 0; i < kWays; ++i) {
        Measured& m = measured[i];
        std::sort(m.times.begin(), m.times.end());
        std::printf("%s: median %.3f s, best %.3f s; %zu files", ways[i].name,
                    m.times[m.times.size() / 2], m.times.front(), m.files);
        if (ways[i].rule) std::printf(", %d predicted renamed", m.renamed);
        std::printf("\n");
        all = all && m.files == measured[0].files && m.renamed == static_cast<int>(m.files);
    }
    auto median = [&measured](int i) { return measured[i].times[measured[i].times.size() / 2]; };
    std::printf("(%d rounds)\n", rounds);
    std::printf("ratio preview natural / sorted walk (medians): %.2f\n", median(2) / median(1));
    std::printf("ratio preview listed / walk: %.2f\n", median(3) / median(0));
    std::printf("ratio preview natural, literal / sorted walk: %.2f\n", median(4) / median(1));
    std::printf("ratio preview modified / sorted walk: %.2f\n", median(5) / median(1));
    std::printf("ratio preview natural, table / sorted walk: %.2f\n", median(6) / median(1));
    std::printf("ratio sorted walk / walk: %.2f\n", median(1) / median(0));
    print_memory();
    return all ? 0 : 1;
}

// Where a replace preview's time goes, all on one thread: velmora-cli's
// walk alone, then with each folder's files kept and put in natural order,
// then with the rule's new path, then with the prediction, then with the
// JSON line; each the median of its rounds. The preview itself does the
// walk on one thread and the rest on a second.
int bench_replace_parts(const std::string& root, int rounds) {
    std::unique_ptr<FileSystem> fs = file_system();
    std::unique_ptr<ReplaceSetup> digits = digits_rule();
    struct Part : FileCollector {
        Part(FileSystem& fs, const ReplaceRule& rule, Reporter& reporter, int depth)
            : fs(fs), predictor(fs), replacer(rule, fs), reporter(reporter), depth(depth) {}
        void folder_read(const Text& folder, const std::vector<DirectoryEntry>& files,
                         const std::vector<DirectoryEntry>& subfolders) override {
            if (depth >= 3) predictor.folder_read(folder, files, subfolders);
        }
        void found(const Text& path, const DirectoryEntry& entry) override {
            if (depth < 1) return;
            if (!waiting.empty() && folder_of(waiting.back()) != folder_of(path, entry)) finish();
            waiting.emplace_back(path, entry);
        }
        bool include_subfolders() override { return true; }
        static std::string_view folder_of(const Text& path, const DirectoryEntry& entry) {
            return std::string_view(path).substr(0, path.size() - entry.name.size());
        }
        static std::string_view folder_of(const ListedFile& file) {
            return folder_of(file.first, file.second);
        }
        void finish() {
            put_in_order(waiting, Order::natural, fs);
            for (const auto& [path, entry] : waiting) {
                if (depth < 2) break;
                std::string_view folder = folder_of(path, entry);
                if (replacer.next(folder, entry, to) || depth < 3) continue;
                RenamePredictor::Prediction prediction = predictor.predict(folder, entry, to);
                ok += prediction.outcome == RenameOutcome::renamed;
                if (depth >= 4) reporter.file({path, to, prediction.outcome, prediction.moves});
            }
            waiting.clear();
        }
        FileSystem& fs;
        RenamePredictor predictor;
        Replacer replacer;
        Reporter& reporter;
        int depth, ok = 0;
        std::vector<ListedFile> waiting;
        Text to;
    };
    const char* names[] = {"walk, nothing done a file", "walk + each folder kept and sorted",
                           "walk + sorted + new path (the rule)",
                           "walk + sorted + new path + prediction",
                           "walk + sorted + new path + prediction + JSON line"};
    std::vector<double> times[5];
    for (int round = 0; round <= rounds; ++round) {
        for (int depth = 0; depth < 5; ++depth) {
            Discarded discarded;
            Stream out(STD_OUTPUT_HANDLE);
            if (unicode) out.use_unicode();
            JsonReporter reporter(out);
            Part part(*fs, digits->rule, reporter, depth);
            double start = seconds();
            collect_files(*fs, root, "*.*", part);
            part.finish();
            out.flush();
            if (round > 0) times[depth].push_back(seconds() - start);
        }
    }
    for (int depth = 0; depth < 5; ++depth) {
        std::sort(times[depth].begin(), times[depth].end());
        std::printf("%s: median %.3f s\n", names[depth], times[depth][times[depth].size() / 2]);
    }
    return 0;
}

// The preview alone, for its memory: the bare walk's list of every path is
// not there to share the peak.
int bench_preview_memory(const RenameRequest& request) {
    std::unique_ptr<FileSystem> fs = file_system();
    Discarded discarded;
    Stream out(STD_OUTPUT_HANDLE);
    if (unicode) out.use_unicode();
    // The summary comes while the preview still holds all it keeps.
    struct Measuring : JsonReporter {
        using JsonReporter::JsonReporter;
        void summary(int files, int ok, int failed, bool applied) override {
            PROCESS_MEMORY_COUNTERS counters{};
            counters.cb = sizeof counters;
            GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
            private_bytes = counters.PagefileUsage;
            JsonReporter::summary(files, ok, failed, applied);
        }
        std::size_t private_bytes = 0;
    } reporter(out);
    double start = seconds();
    preview_renames(*fs, request, reporter);
    out.flush();
    std::printf("preview alone: %.3f s\n", seconds() - start);
    std::printf("private bytes at the preview's summary: %.1f MiB\n",
                static_cast<double>(reporter.private_bytes) / 1048576.0);
    print_memory();
    return 0;
}

// The bare loop's renames, from and to, in the order of velmora-cli's run,
// made before the run so that a step of the loop is its MoveFileA or
// MoveFileExW alone.
struct BareRenames {
    std::vector<std::string> from, to;             // the default mode
    std::vector<std::wstring> wide_from, wide_to;  // --unicode, on \\?\ paths
    std::size_t size() const { return unicode ? wide_from.size() : from.size(); }
};

// suffix --tag TAG: every x.txt to xTAG.txt, in the walk's order.
BareRenames suffix_renames(const std::string& tree) {
    BareRenames renames;
    bare_walk(tree, renames.from);
    for (const std::string& path : renames.from) {
        renames.to.push_back(path.substr(0, path.size() - 4) + "TAG.txt");
        if (!unicode) continue;
        renames.wide_from.push_back(long_path(path));
        renames.wide_to.push_back(long_path(renames.to.back()));
    }
    return renames;
}

// The k-th file's new path by the digits rule (k from 1): the name's run of
// digits N becomes IMG_0000k_N. The trees' names hold one run each, and no
// character of theirs has a digit or a backslash among its bytes in code
// page 936.
template <typename String>
String numbered(const String& path, std::size_t k) {
    std::size_t at = path.rfind('\\') + 1;
    while (at < path.size() && !(path[at] >= '0' && path[at] <= '9')) ++at;
    char number[32];
    std::snprintf(number, sizeof number, "IMG_%05zu_", k);
    String result = path.substr(0, at);
    for (const char* c = number; *c; ++c) result += static_cast<typename String::value_type>(*c);
    return result + path.substr(at);
}

// The digits rule's renames in natural order, as the sorted walk lists them.
BareRenames numbered_renames(const std::string& tree) {
    BareRenames renames;
    if (unicode) {
        bench::bare_sorted_walk_wide(long_path(tree), renames.wide_from);
        for (std::size_t i = 0; i < renames.wide_from.size(); ++i)
            renames.wide_to.push_back(numbered(renames.wide_from[i], i + 1));
    } else {
        bench::bare_sorted_walk(tree, renames.from);
        for (std::size_t i = 0; i < renames.from.size(); ++i)
            renames.to.push_back(numbered(renames.from[i], i + 1));
    }
    return renames;
}

// The bare loop, file by file between velmora-cli's renames: before each
// rename it asks for, one MoveFileA of the bare loop on the other tree
// (there in the run's order, back newest first), timed on its own. A
// rename's cost drifts by more than a tenth within a minute on a shared
// machine; interleaved, both loops see the same disk at the same moment.
template <typename Base>
class InterleavedFileSystem : public Base {
public:
    explicit InterleavedFileSystem(const BareRenames& bare) : bare_(bare) {}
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
        next_ = bare_.size();
    }
    double bare_seconds = 0;
    int bare_moved = 0, bare_steps = 0;

private:
    // One rename there (forward) or back, of the bare loop's kind.
    bool bare_move(std::size_t i, bool forward) {
        if (unicode) {
            const std::wstring &from = bare_.wide_from[i], &to = bare_.wide_to[i];
            return MoveFileExW(forward ? from.c_str() : to.c_str(),
                               forward ? to.c_str() : from.c_str(), MOVEFILE_COPY_ALLOWED);
        }
        const std::string &from = bare_.from[i], &to = bare_.to[i];
        return MoveFileA(forward ? from.c_str() : to.c_str(), forward ? to.c_str() : from.c_str());
    }
    void bare_step() {
        double start = seconds();
        if (!back_ && next_ < bare_.size()) {
            bare_moved += bare_move(next_++, true) ? 1 : 0;
        } else if (back_ && next_ > 0) {
            bare_moved += bare_move(--next_, false) ? 1 : 0;
        }
        ++bare_steps;
        bare_seconds += seconds() - start;
    }

    const BareRenames& bare_;
    bool back_ = false;
    std::size_t next_ = 0;
};

// What the rounds add up.
struct Sums {
    double bare = 0, run = 0, back = 0, undo = 0, walk = 0, listing = 0;
};

// The files of a tree by their paths inside it, sorted: two trees renamed
// alike give the same list.
std::vector<std::string> tree_names(const std::string& tree) {
    std::vector<std::string> files;
    bare_walk(tree, files);
    for (std::string& path : files) path.erase(0, tree.size());
    std::sort(files.begin(), files.end());
    return files;
}

// One round: --apply with its journal on one tree and the bare loop on an
// identical one, interleaved; then the undo of that journal and the bare
// loop back. velmora-cli's time is its whole run less the bare loop's steps
// inside it. The listing before the run (the walk, and for replace the
// order and every new path) is timed apart, against a bare walk of the
// other tree in the run's order. Gives whether every rename was done both
// ways, and alike in both trees.
template <typename Interleaved>
bool run_round(Interleaved& fs, const RenameRequest& request, const BareRenames& bare_renames,
               const std::string& tree_a, const std::string& journal_path, int round, Sums& sums) {
    std::string journal_name = journal_path + "." + std::to_string(round);
    std::wstring wide_journal(journal_name.begin(), journal_name.end());
    Discarded discarded;
    Stream out(STD_OUTPUT_HANDLE);
    if (unicode) out.use_unicode();
    JsonReporter reporter(out);

    double start = seconds();
    if (request.replace) {
        timed_bare_sorted_walk(tree_a);
    } else {
        timed_bare_walk(tree_a);
    }
    double walk = seconds() - start;
    start = seconds();
    auto listed = list_files(fs, request);
    double listing = seconds() - start;
    start = seconds();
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
    bool alike = tree_names(tree_a) == tree_names(request.folder);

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
    sums.walk += walk;
    sums.listing += listing;
    std::printf(
        "round %d: bare loop %.3f s, --apply with its journal %.3f s (%.3f); bare loop "
        "back %.3f s, undo --apply %.3f s (%.3f); listing before the run %.3f s, bare walk "
        "%.3f s\n",
        round, bare, run, run / bare, bare_back, undo, undo / bare_back, listing, walk);
    if (!alike) std::printf("round %d: the two trees differ after the renames\n", round);
    return listed.files.size() == bare_renames.size() &&
           moved == static_cast<int>(bare_renames.size()) && fs.bare_moved == moved &&
           status == kAllDone && undo_status == kAllDone && alike;
}

// suffix --tag TAG, or replace with the digits rule in natural order.
int bench_run(const std::string& tree_a, const std::string& tree_b, const std::string& journal_path,
              int rounds, bool replace) {
    Sleep(3000);  // Wine's own services start beside the first seconds of a process
    std::unique_ptr<ReplaceSetup> digits = digits_rule();
    BareRenames bare_renames = replace ? numbered_renames(tree_a) : suffix_renames(tree_a);
    RenameRequest request =
        replace ? replace_request(tree_b, digits->rule, Order::natural) : request_for(tree_b);
    Sums sums;
    bool all_done = true;
    for (int round = 1; round <= rounds; ++round) {
        if (unicode) {
            InterleavedFileSystem<Win32UnicodeFileSystem> fs(bare_renames);
            all_done =
                run_round(fs, request, bare_renames, tree_a, journal_path, round, sums) && all_done;
        } else {
            InterleavedFileSystem<Win32FileSystem> fs(bare_renames);
            all_done =
                run_round(fs, request, bare_renames, tree_a, journal_path, round, sums) && all_done;
        }
    }
    std::printf("files: %zu, every rename done both ways, alike in both trees: %s\n",
                bare_renames.size(), all_done ? "yes" : "NO");
    std::printf("ratio --apply / bare loop, %d rounds: %.3f\n", rounds, sums.run / sums.bare);
    std::printf("ratio undo --apply / bare loop back, %d rounds: %.3f\n", rounds,
                sums.undo / sums.back);
    std::printf("ratio listing + --apply / bare walk + bare loop, %d rounds: %.3f\n", rounds,
                (sums.listing + sums.run) / (sums.walk + sums.bare));
    print_memory();
    return all_done ? 0 : 1;
}

bool order_named(const char* name, Order& order) {
    for (auto [text, value] :
         {std::pair{"natural", Order::natural}, std::pair{"listed", Order::listed},
          std::pair{"modified", Order::modified}}) {
        if (std::strcmp(name, text) == 0) {
            order = value;
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
    using namespace velmora::cli;
    if (argc >= 3 && std::strcmp(argv[argc - 1], "--unicode") == 0) {
        unicode = true;
        --argc;
    }
    if (argc >= 3 && std::strcmp(argv[1], "preview") == 0) {
        return bench_preview(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    if (argc >= 3 && std::strcmp(argv[1], "preview-parts") == 0) {
        return bench_preview_parts(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    if (argc >= 3 && std::strcmp(argv[1], "preview-memory") == 0) {
        return bench_preview_memory(request_for(argv[2]));
    }
    if (argc >= 5 && std::strcmp(argv[1], "run") == 0) {
        return bench_run(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 2, false);
    }
    if (argc >= 3 && std::strcmp(argv[1], "replace") == 0) {
        return bench_replace_preview(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    if (argc >= 3 && std::strcmp(argv[1], "replace-parts") == 0) {
        return bench_replace_parts(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
    }
    velmora::Order order;
    if (argc >= 4 && std::strcmp(argv[1], "replace-memory") == 0 && order_named(argv[3], order)) {
        std::unique_ptr<ReplaceSetup> digits = digits_rule();
        return bench_preview_memory(replace_request(argv[2], digits->rule, order));
    }
    if (argc >= 5 && std::strcmp(argv[1], "replace-run") == 0) {
        return bench_run(argv[2], argv[3], argv[4], argc >= 6 ? std::atoi(argv[5]) : 2, true);
    }
    std::fprintf(stderr,
                 "usage: cli_bench preview ROOT [ROUNDS] | preview-parts ROOT [ROUNDS] | "
                 "preview-memory ROOT | run TREE_A TREE_B JOURNAL [ROUNDS] | replace ROOT "
                 "[ROUNDS] | replace-parts ROOT [ROUNDS] | replace-memory ROOT "
                 "natural|listed|modified | replace-run TREE_A "
                 "TREE_B JOURNAL [ROUNDS]\n");
    return 2;
}
