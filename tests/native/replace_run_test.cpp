// velmora-cli replace on the in-memory tree: the preview predicts every file
// as the run then does it, numbers included, in each of the three orders and
// in both modes; a run cut off anywhere is undone completely; and a refused
// file's journal entry can make no undo move anything. Texts here are UTF-8;
// the default mode's tree is made in code page 936 by the test's own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/journal_format.h"
#include "cli/runs.h"
#include "cli_doubles.h"
#include "core/wtf8.h"
#include "cp936.h"
#include "memory_file_system.h"

namespace velmora::cli {
namespace {

using test_support::ManualClock;
using test_support::MemoryFileSystem;
using test_support::MemoryJournal;
using test_support::Recorder;
using test_support::text_in_mode;
using test_support::utf8_of_text;

// A compiled rule and the request that carries it.
struct Replace {
    Replace(const char16_t* find, const char16_t* with, PatternOptions options,
            std::int64_t start = 1) {
        PatternError error;
        pattern = compile_pattern(find, options, error);
        EXPECT_TRUE(pattern) << error.message;
        TemplateError template_error;
        EXPECT_TRUE(parse_template(with, options.regex, rule.replacement, template_error));
        rule.pattern = pattern.get();
        rule.start = start;
    }
    RenameRequest request(const Text& folder, Order order, TextWalk mode) const {
        RenameRequest r;
        r.folder = folder;
        r.subfolders = true;
        r.walk = mode;
        r.replace = &rule;
        r.order = order;
        return r;
    }
    std::unique_ptr<Pattern> pattern;
    ReplaceRule rule;
};

// The tree of the rule's own outcomes. Its files in the order they are made
// (the walk's), each with a last-write time of its own; a folder "5.txt"
// takes that name outside the batch.
struct Made {
    const char* name;
    std::uint64_t written;
};
const Made kTree[] = {
    {"1.txt", 10},
    {"2.txt", 20},
    {"s10.txt", 5},
    {"S3.txt", 30},
    {"notes.txt", 40},
    {"COMx.txt", 50},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab.txt", 60},
    {"照片x.jpg", 70},
};

void make(MemoryFileSystem& fs, TextWalk mode) {
    for (const Made& made : kTree) {
        Text path = "D:\\r\\" + text_in_mode(made.name, mode);
        fs.add_file(path);
        fs.set_written(path, made.written);
    }
    fs.add_folder("D:\\r\\5.txt");
}

// The rule: a stem that is a number (with an s or not), ends in x, or is
// all a's (which, tried on many a's and a b, reaches the pattern's limits);
// each match becomes the file's number, from 2.
Replace the_rule() {
    return Replace(u"^s?\\d+$|x$|^(a+)+$", u"{n}", {true, true, false}, 2);
}

// One file's report as the expectations write it: the old and new name and
// the outcome's reason code, or "same" for a file left as it is.
struct Expected {
    const char* old_name;
    const char* new_name;
    RenameOutcome outcome;
};

void expect_files(const Recorder& recorder, const std::vector<Expected>& expected, TextWalk mode) {
    ASSERT_EQ(recorder.files.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].old_name);
        const Recorder::File& file = recorder.files[i];
        EXPECT_EQ(utf8_of_text(file.old_path, mode), std::string("D:\\r\\") + expected[i].old_name);
        EXPECT_EQ(utf8_of_text(file.new_path, mode), std::string("D:\\r\\") + expected[i].new_name);
        EXPECT_EQ(file.outcome, expected[i].outcome);
        EXPECT_FALSE(file.moves);
    }
}

std::vector<std::string> files_of(const MemoryFileSystem& fs, TextWalk mode) {
    std::vector<std::string> files;
    for (const Text& path : fs.files()) files.push_back(utf8_of_text(path, mode));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ReplaceRun, ThePreviewIsTheRunAndTheRuleInEveryOrderAndMode) {
    using O = RenameOutcome;
    const char* const limit = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab.txt";
    struct Case {
        const char* label;
        Order order;
        std::vector<Expected> expected;  // in run order
    } cases[] = {
        // By name (digits by value, letters without case): 1 takes 2, which
        // is still taken, 2 takes 3; the device COM4 is refused; 5.txt is a
        // folder's.
        {"natural",
         Order::natural,
         {{"1.txt", "2.txt", O::exists},
          {"2.txt", "3.txt", O::renamed},
          {limit, limit, O::pattern_limit},
          {"COMx.txt", "COM4.txt", O::bad_name},
          {"notes.txt", "notes.txt", O::renamed},
          {"S3.txt", "5.txt", O::exists},
          {"s10.txt", "6.txt", O::renamed},
          {"照片x.jpg", "照片7.jpg", O::renamed}}},
        {"listed",
         Order::listed,
         {{"1.txt", "2.txt", O::exists},
          {"2.txt", "3.txt", O::renamed},
          {"s10.txt", "4.txt", O::renamed},
          {"S3.txt", "5.txt", O::exists},
          {"notes.txt", "notes.txt", O::renamed},
          {"COMx.txt", "COM6.txt", O::bad_name},
          {limit, limit, O::pattern_limit},
          {"照片x.jpg", "照片7.jpg", O::renamed}}},
        // Oldest first: s10 takes 2, still 2.txt's.
        {"modified",
         Order::modified,
         {{"s10.txt", "2.txt", O::exists},
          {"1.txt", "3.txt", O::renamed},
          {"2.txt", "4.txt", O::renamed},
          {"S3.txt", "5.txt", O::exists},
          {"notes.txt", "notes.txt", O::renamed},
          {"COMx.txt", "COM6.txt", O::bad_name},
          {limit, limit, O::pattern_limit},
          {"照片x.jpg", "照片7.jpg", O::renamed}}},
    };
    for (TextWalk mode : {TextWalk::code_page, TextWalk::wtf8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) +
                         (mode == TextWalk::wtf8 ? ", --unicode" : ", default mode"));
            Replace rule = the_rule();
            RenameRequest request = rule.request("D:\\r", c.order, mode);
            MemoryFileSystem previewed(mode), applied(mode);
            make(previewed, mode);
            make(applied, mode);
            const std::vector<std::string> before = files_of(applied, mode);
            Recorder preview, run, undone;
            preview_renames(previewed, request, preview);
            EXPECT_TRUE(previewed.renames.empty()) << "a preview renamed something";
            MemoryJournal journal;
            ManualClock clock;
            EXPECT_EQ(
                apply_renames(applied, request, list_files(applied, request), journal, run, clock),
                kSomeFailed);
            expect_files(preview, c.expected, mode);
            expect_files(run, c.expected, mode);
            EXPECT_EQ(preview.totals, run.totals);
            // Only the files the rule gave a new path were asked for.
            for (const auto& [from, to] : applied.renames) {
                EXPECT_EQ(from.find("COMx"), std::string::npos);
                EXPECT_EQ(from.find("aaaa"), std::string::npos);
            }
            undo_journal(applied, read_journal(journal.bytes), true, undone);
            EXPECT_EQ(files_of(applied, mode), before);
        }
    }
}

// In natural order the preview keeps one folder's files at a time, the run
// the whole list: both give the folders in the walk's order, each folder's
// names sorted, and the numbers run on across folders.
TEST(ReplaceRun, NumbersRunOnAcrossFoldersInTheWalksOrder) {
    Replace rule(u"\\d+", u"{n}", {true, false, false});
    auto make_folders = [](MemoryFileSystem& fs) {
        for (const char* path : {"D:\\m\\b2.txt", "D:\\m\\a10.txt", "D:\\m\\sub\\c1.txt",
                                 "D:\\m\\sub\\b1.txt", "D:\\m\\z\\a1.txt"})
            fs.add_file(path);
    };
    const std::vector<std::pair<Text, Text>> expected = {
        {"D:\\m\\a10.txt", "D:\\m\\a1.txt"},          {"D:\\m\\b2.txt", "D:\\m\\b2.txt"},
        {"D:\\m\\sub\\b1.txt", "D:\\m\\sub\\b3.txt"}, {"D:\\m\\sub\\c1.txt", "D:\\m\\sub\\c4.txt"},
        {"D:\\m\\z\\a1.txt", "D:\\m\\z\\a5.txt"},
    };
    MemoryFileSystem previewed, applied;
    make_folders(previewed);
    make_folders(applied);
    RenameRequest request = rule.request("D:\\m", Order::natural, TextWalk::code_page);
    Recorder preview, run;
    EXPECT_EQ(preview_renames(previewed, request, preview), kAllDone);
    MemoryJournal journal;
    ManualClock clock;
    EXPECT_EQ(apply_renames(applied, request, list_files(applied, request), journal, run, clock),
              kAllDone);
    for (const Recorder* r : {&preview, &run}) {
        std::vector<std::pair<Text, Text>> got;
        for (const Recorder::File& file : r->files) got.emplace_back(file.old_path, file.new_path);
        EXPECT_EQ(got, expected);
    }
}

// The preview remembers its own predictions within a folder while it keeps
// one folder's names at a time: 1.txt moves to 0.txt, so 2.txt may take 1.txt.
TEST(ReplaceRun, ANameFreedEarlierInTheFolderIsFree) {
    Replace rule(u"\\d+", u"{n}", {true, false, false}, 0);
    for (Order order : {Order::listed, Order::natural}) {
        MemoryFileSystem fs;
        for (const char* path : {"D:\\c\\1.txt", "D:\\c\\2.txt", "D:\\c\\e\\9.txt"})
            fs.add_file(path);
        Recorder preview;
        EXPECT_EQ(preview_renames(fs, rule.request("D:\\c", order, TextWalk::code_page), preview),
                  kAllDone);
        std::vector<std::pair<Text, Text>> got;
        for (const Recorder::File& file : preview.files)
            got.emplace_back(file.old_path, file.new_path);
        EXPECT_EQ(got,
                  (std::vector<std::pair<Text, Text>>{{"D:\\c\\1.txt", "D:\\c\\0.txt"},
                                                      {"D:\\c\\2.txt", "D:\\c\\1.txt"},
                                                      {"D:\\c\\e\\9.txt", "D:\\c\\e\\2.txt"}}));
    }
}

// COM6 is no device, COM4 is: the natural case above. Here the rule's
// other refusal in the default mode: a result the code page cannot hold.
TEST(ReplaceRun, DefaultModeRefusesAResultTheCodePageCannotHold) {
    Replace rule(u"x", u"\u00f1", {false, false, false});
    MemoryFileSystem fs(TextWalk::code_page);
    fs.add_file("D:\\r\\ax.txt");
    fs.add_file("D:\\r\\b.txt");
    Recorder preview;
    EXPECT_EQ(
        preview_renames(fs, rule.request("D:\\r", Order::natural, TextWalk::code_page), preview),
        kSomeFailed);
    ASSERT_EQ(preview.files.size(), 2u);
    EXPECT_EQ(preview.files[0].outcome, RenameOutcome::not_exact);
    EXPECT_EQ(preview.files[0].new_path, "D:\\r\\ax.txt");
    EXPECT_EQ(preview.files[1].outcome, RenameOutcome::renamed);
}

// A rename that changes only the case is a rename: predicted, done and
// undone as one.
TEST(ReplaceRun, ACaseOnlyRenameIsARename) {
    Replace rule(u".+", u"\\L$0", {true, false, false});
    rule.rule.scope = Scope::extension;
    MemoryFileSystem fs(TextWalk::code_page);
    fs.add_file("D:\\r\\Photo.JPG");
    RenameRequest request = rule.request("D:\\r", Order::natural, TextWalk::code_page);
    Recorder preview, run, undone;
    EXPECT_EQ(preview_renames(fs, request, preview), kAllDone);
    MemoryJournal journal;
    ManualClock clock;
    EXPECT_EQ(apply_renames(fs, request, list_files(fs, request), journal, run, clock), kAllDone);
    for (const Recorder* r : {&preview, &run}) {
        ASSERT_EQ(r->files.size(), 1u);
        EXPECT_EQ(r->files[0].new_path, "D:\\r\\Photo.jpg");
        EXPECT_EQ(r->files[0].outcome, RenameOutcome::renamed);
    }
    EXPECT_EQ(fs.files(), std::vector<Text>{"D:\\r\\Photo.jpg"});
    EXPECT_EQ(undo_journal(fs, read_journal(journal.bytes), true, undone), kAllDone);
    EXPECT_EQ(fs.files(), std::vector<Text>{"D:\\r\\Photo.JPG"});
}

// Wine answers a case-only rename as done and keeps the old case: the run
// reads the name back and reports it failed rather than done.
TEST(ReplaceRun, ACaseOnlyRenameTheSystemIgnoredIsReportedFailed) {
    class KeepsCase : public MemoryFileSystem {
    public:
        RenameOutcome rename(const std::string& from, const std::string& to) override {
            if (name_key(from.substr(from.rfind('\\') + 1)) ==
                name_key(to.substr(to.rfind('\\') + 1))) {
                record_rename(from, to);
                return RenameOutcome::renamed;
            }
            return MemoryFileSystem::rename(from, to);
        }
        RenameOutcome rename_seen_file(const std::string& from, const std::string& to) override {
            return rename(from, to);
        }
    } fs;
    Replace rule(u".+", u"\\L$0", {true, false, false});
    rule.rule.scope = Scope::extension;
    fs.add_file("D:\\r\\Photo.JPG");
    fs.add_file("D:\\r\\Other.PNG");
    RenameRequest request = rule.request("D:\\r", Order::natural, TextWalk::code_page);
    MemoryJournal journal;
    ManualClock clock;
    Recorder run;
    EXPECT_EQ(apply_renames(fs, request, list_files(fs, request), journal, run, clock),
              kSomeFailed);
    ASSERT_EQ(run.files.size(), 2u);
    for (const Recorder::File& file : run.files) EXPECT_EQ(file.outcome, RenameOutcome::failed);
    EXPECT_EQ(fs.renames.size(), 2u);
}

// A run cut off at any journal write, as a killed process leaves it, is
// undone completely, numbers and all.
TEST(ReplaceRun, ARunCutOffAnywhereIsUndoneCompletely) {
    for (TextWalk mode : {TextWalk::code_page, TextWalk::wtf8}) {
        Replace rule = the_rule();
        RenameRequest request = rule.request("D:\\r", Order::natural, mode);
        for (int cut = 1; cut <= static_cast<int>(std::size(kTree)) + 1; ++cut) {
            std::string label = "journal write ";
            label += std::to_string(cut);
            SCOPED_TRACE(label + " refused");
            MemoryFileSystem fs(mode);
            make(fs, mode);
            const std::vector<std::string> before = files_of(fs, mode);
            MemoryJournal journal;
            ManualClock clock;
            journal.refuse_at = cut;
            Recorder run, undone;
            EXPECT_EQ(apply_renames(fs, request, list_files(fs, request), journal, run, clock),
                      kCannotGoOn);
            undo_journal(fs, read_journal(journal.bytes), true, undone);
            EXPECT_EQ(files_of(fs, mode), before);
        }
    }
}

// A file the rule refuses is journalled onto its own path with its reason.
// A reader that knows no such reason reads it as "failed", and undo checks
// a failed entry at its new path: that is the old path, so it finds the
// file where it should be and moves nothing, whatever stands there.
TEST(ReplaceRun, ARefusedFilesEntryCanMakeNoUndoMoveAnything) {
    Replace rule = the_rule();
    MemoryFileSystem fs;
    make(fs, TextWalk::code_page);
    RenameRequest request = rule.request("D:\\r", Order::natural, TextWalk::code_page);
    MemoryJournal journal;
    ManualClock clock;
    Recorder run;
    apply_renames(fs, request, list_files(fs, request), journal, run, clock);
    JournalContents read = read_journal(journal.bytes);
    int refused = 0;
    for (JournalEntry& entry : read.entries) {
        if (entry.state != JournalEntry::State::failed ||
            (entry.failure != RenameOutcome::bad_name &&
             entry.failure != RenameOutcome::pattern_limit))
            continue;
        ++refused;
        EXPECT_EQ(entry.new_path, entry.old_path);
        // As a reader of the released version has it.
        entry.failure = RenameOutcome::failed;
    }
    EXPECT_EQ(refused, 2);
    // Whatever came since: the refused files changed and moved away, other
    // files in their places.
    MemoryFileSystem later;
    later.add_file("D:\\r\\COMx.txt");  // another file at the old path
    later.renames.clear();
    Recorder undone;
    undo_journal(later, read, true, undone);
    EXPECT_TRUE(later.renames.empty()) << later.renames.front().first;
    EXPECT_TRUE(later.exists("D:\\r\\COMx.txt"));
}

}  // namespace
}  // namespace velmora::cli
