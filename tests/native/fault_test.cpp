// Any call of the file-system seam can fail: a share drops, a server refuses,
// a rename is done but its answer is lost. Over the tree made to hit every
// outcome, each call of each kind is made to fail in turn, in each phase
// (the console's scan, preview, run and undo, its replace's preview and run,
// the window's scan and run),
// and what must hold whatever fails is checked: nothing is listed that is
// not a file, nothing is renamed that was not asked for, every report tells
// the truth, and an undo without faults takes the tree back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "cli/journal_format.h"
#include "cli/runs.h"
#include "cli_doubles.h"
#include "control_values.h"
#include "core/rename.h"
#include "every_outcome_tree.h"
#include "faulty_file_system.h"

namespace velmora::cli {
namespace {

using test_support::FaultyFileSystem;
using test_support::ManualClock;
using test_support::MemoryJournal;
using test_support::Recorder;
using Call = FaultyFileSystem::Call;
using Paths = std::vector<Text>;

const Text kTop = "D:\\";

// The tree made to hit every outcome, with a directory link back to its top
// (which the walk must know for a cycle, asking for folder identities).
void make_tree(FaultyFileSystem& fs) {
    test_support::fill(fs);
    fs.add_link("D:\\r\\up", kTop);
}

RenameRequest request() {
    RenameRequest request;
    request.folder = kTop;
    request.subfolders = true;
    request.tag = "TAG";
    return request;
}

// velmora-cli replace over the same tree: a regular expression and numbers,
// in natural order (each file's first word character gets its number in
// front).
RenameRequest replace_request() {
    static const std::unique_ptr<Pattern> pattern = [] {
        PatternError error;
        return compile_pattern(u"^(\\w)", {true, false, false}, error);
    }();
    static const ReplaceRule rule = [] {
        ReplaceRule r;
        TemplateError error;
        parse_template(u"{n:2}_$1", true, r.replacement, error);
        r.pattern = pattern.get();
        return r;
    }();
    RenameRequest request;
    request.folder = kTop;
    request.subfolders = true;
    request.replace = &rule;
    return request;
}

Text new_path_of(const Text& path) {
    return compute_new_path(path, Rule::suffix, "TAG", "");
}

Paths sorted(Paths paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The file the walk saw at a path (its creation number is its identity in
// the tree), or 0.
std::uint64_t identity_at(FaultyFileSystem& fs, const Text& path) {
    std::optional<PathInfo> info = fs.info(path);
    return info && !info->is_folder ? info->created : 0;
}

// Paths that are files of the tree before anything ran.
std::set<Text> files_before() {
    FaultyFileSystem fs;
    make_tree(fs);
    Paths files = fs.files();
    return {files.begin(), files.end()};
}

// A phase: what is made ready without faults, then what runs with the fault
// armed and what must hold after it.
struct Phase {
    const char* name;
    std::function<void(FaultyFileSystem&)> prepare;
    std::function<void(FaultyFileSystem&, Call)> run_and_check;
};

// Every file listed is a file of the tree, listed once.
void expect_real_files(const Paths& listed) {
    static const std::set<Text> real = files_before();
    std::set<Text> seen;
    for (const Text& path : listed) {
        EXPECT_TRUE(real.count(path)) << path << " listed, no file of the tree";
        EXPECT_TRUE(seen.insert(path).second) << path << " listed twice";
    }
}

bool walk_fault(Call call) {
    return call == Call::open_search || call == Call::next;
}

void scan_phase(FaultyFileSystem& fs, Call call) {
    Recorder listed;
    int status = scan_files(fs, kTop, "", true, listed);
    expect_real_files(listed.paths);
    // A folder not read is reported, and the list is then no full success.
    bool broken_walk = fs.struck() && walk_fault(call);
    EXPECT_EQ(listed.unreadable.size(), broken_walk ? 1u : 0u);
    EXPECT_EQ(status, broken_walk ? kSomeFailed : kAllDone);
    if (!broken_walk) {
        EXPECT_EQ(listed.paths.size(), std::size(test_support::kEveryOutcome));
    }
}

void preview_phase(FaultyFileSystem& fs, Call, const RenameRequest& request) {
    Recorder preview;
    int status = preview_renames(fs, request, preview);
    EXPECT_TRUE(fs.renames.empty()) << "a preview renamed something";
    EXPECT_TRUE(status == kAllDone || status == kSomeFailed) << status;
    Paths reported;
    for (const Recorder::File& file : preview.files) reported.push_back(file.old_path);
    expect_real_files(reported);
}

void apply_phase(FaultyFileSystem& fs, Call call, const RenameRequest& request) {
    const Paths before = sorted(fs.files());
    MemoryJournal journal;
    ManualClock clock;
    Recorder run;
    ListedFiles listed = list_files(fs, request);
    std::map<Text, std::uint64_t> identities;
    std::map<Text, Text> planned;  // replace: the new path fixed before the run
    for (std::size_t i = 0; i < listed.files.size(); ++i) {
        identities[listed.files[i].first] = listed.files[i].second.created;
        if (!listed.plan.empty()) planned[listed.files[i].first] = listed.plan[i].to;
    }
    int status = apply_renames(fs, request, listed, journal, run, clock);
    EXPECT_TRUE(status == kAllDone || status == kSomeFailed) << status;

    // Only what was asked for: each listed file, to its new path.
    for (const auto& [from, to] : fs.renames) {
        EXPECT_TRUE(identities.count(from)) << from << " renamed, not listed";
        EXPECT_EQ(to, request.replace ? planned[from] : new_path_of(from));
    }
    fs.heal();
    // Reported renamed exactly when the file stands at its new path (a
    // rename whose answer was lost is reported failed, and the undo below
    // takes it back).
    ASSERT_EQ(run.files.size(), listed.files.size());
    for (const Recorder::File& file : run.files) {
        SCOPED_TRACE(file.old_path);
        // Gone means gone: a look or a rename that failed is no missing file.
        if (file.outcome == RenameOutcome::gone) {
            EXPECT_NE(identity_at(fs, file.old_path), identities[file.old_path]);
        }
        if (file.new_path == file.old_path) continue;  // where it stands tells nothing
        bool there = identity_at(fs, file.new_path) == identities[file.old_path];
        if (file.outcome == RenameOutcome::renamed || call != Call::rename_done) {
            EXPECT_EQ(file.outcome == RenameOutcome::renamed, there);
        }
    }
    JournalContents contents = read_journal(journal.bytes);
    EXPECT_TRUE(contents.is_journal);
    EXPECT_EQ(contents.unread_bytes, 0u);
    ASSERT_EQ(contents.entries.size(), run.files.size());
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        EXPECT_EQ(contents.entries[i].state == JournalEntry::State::done,
                  run.files[i].outcome == RenameOutcome::renamed);
    }
    // Nothing lost: an undo without faults takes the tree back.
    Recorder undone;
    undo_journal(fs, contents, true, undone);
    EXPECT_EQ(sorted(fs.files()), before);
}

// The run, without faults, whose journal the undo phase takes back.
std::string journal_of_a_run(FaultyFileSystem& fs) {
    MemoryJournal journal;
    ManualClock clock;
    Recorder run;
    apply_renames(fs, request(), list_files(fs, request()), journal, run, clock);
    return journal.bytes;
}

void undo_phase(FaultyFileSystem& fs, Call) {
    FaultyFileSystem fresh;
    make_tree(fresh);
    const Paths before = sorted(fresh.files());
    // The same run on this tree, made before the fault was armed.
    JournalContents contents = read_journal(journal_of_a_run(fresh));
    fs.renames.clear();
    Recorder undone;
    undo_journal(fs, contents, true, undone);
    // Only files it reports, and each the way it reports.
    for (const auto& [from, to] : fs.renames) {
        bool reported = std::any_of(undone.files.begin(), undone.files.end(),
                                    [&, from = from, to = to](const Recorder::File& file) {
                                        return file.old_path == from && file.new_path == to;
                                    });
        EXPECT_TRUE(reported) << from << " -> " << to << " renamed back, not reported";
    }
    fs.heal();
    Recorder again;
    undo_journal(fs, contents, true, again);
    EXPECT_EQ(sorted(fs.files()), before) << "a second undo did not take the tree back";
}

void window_phase(FaultyFileSystem& fs, Call) {
    test_support::ControlValues controls;
    Paths listed = test_support::scan_into(controls, fs, kTop, "", true);
    expect_real_files(listed);
    controls.set_text(EditBox::编辑框2, "TAG");
    batch_rename(controls, fs, Rule::suffix);
    // The list keeps exactly the files whose rename was not reported done.
    std::set<Text> renamed;
    ASSERT_EQ(fs.renames.size(), fs.answers.size());
    for (std::size_t i = 0; i < fs.renames.size(); ++i) {
        if (fs.answers[i] == RenameOutcome::renamed) renamed.insert(fs.renames[i].first);
    }
    Paths kept;
    for (const Text& path : listed) {
        if (!renamed.count(path)) kept.push_back(path);
    }
    EXPECT_EQ(controls.items(), kept);
}

TEST(Faults, WhateverCallFailsNothingIsLostOrRenamedWrongly) {
    const Phase phases[] = {
        {"scan", nullptr, scan_phase},
        {"preview", nullptr,
         [](FaultyFileSystem& fs, Call call) { preview_phase(fs, call, request()); }},
        {"apply", nullptr,
         [](FaultyFileSystem& fs, Call call) { apply_phase(fs, call, request()); }},
        {"replace preview", nullptr,
         [](FaultyFileSystem& fs, Call call) { preview_phase(fs, call, replace_request()); }},
        {"replace apply", nullptr,
         [](FaultyFileSystem& fs, Call call) { apply_phase(fs, call, replace_request()); }},
        {"undo", [](FaultyFileSystem& fs) { journal_of_a_run(fs); }, undo_phase},
        {"window", nullptr, window_phase},
    };
    int faults = 0;
    std::set<Call> failed_kinds;
    std::string counts;  // faults a phase, for the record
    for (const Phase& phase : phases) {
        int before = faults;
        for (Call call : FaultyFileSystem::kEveryCall) {
            // How many calls of this kind the phase makes without a fault.
            FaultyFileSystem probe;
            make_tree(probe);
            if (phase.prepare) phase.prepare(probe);
            probe.reset();
            phase.run_and_check(probe, call);
            const int calls = probe.calls(call);
            for (int k = 0; k < calls; ++k) {
                SCOPED_TRACE(std::string(phase.name) + ": call " + std::to_string(k) + " of " +
                             FaultyFileSystem::name_of(call) + " fails");
                FaultyFileSystem fs;
                make_tree(fs);
                if (phase.prepare) phase.prepare(fs);
                fs.fail(call, k);
                phase.run_and_check(fs, call);
                // (The checks' own calls are counted too, made after the
                // fault was taken away: those never strike.)
                if (fs.struck()) {
                    ++faults;
                    failed_kinds.insert(call);
                }
                if (::testing::Test::HasFailure()) return;  // one story is enough to read
            }
        }
        counts += std::string(" ") + phase.name + " " + std::to_string(faults - before);
    }
    // Every kind of call is made somewhere, so every kind was failed.
    EXPECT_EQ(failed_kinds.size(), std::size(FaultyFileSystem::kEveryCall));
    std::printf("faults injected: %d (%s)\n", faults, counts.c_str() + 1);
}

}  // namespace
}  // namespace velmora::cli
