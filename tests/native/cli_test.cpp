// The console program's work on the in-memory tree: the preview predicts
// exactly what the run then does, the journal takes an undo back to the tree
// before, and the arguments are taken apart as documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "cli/codes.h"
#include "cli/journal_format.h"
#include "cli/options.h"
#include "cli/runs.h"
#include "cli_doubles.h"
#include "every_outcome_tree.h"
#include "memory_file_system.h"

namespace velmora::cli {
namespace {

using test_support::fill;
using test_support::kEveryOutcome;
using test_support::ManualClock;
using test_support::MemoryFileSystem;
using test_support::MemoryJournal;
using test_support::Recorder;
using Paths = std::vector<Text>;

// Every file of the tree, whatever the order renames left them in.
Paths files_of(const MemoryFileSystem& fs) {
    Paths files = fs.files();
    std::sort(files.begin(), files.end());
    return files;
}

RenameRequest request_for(const Text& folder) {
    RenameRequest request;
    request.folder = folder;
    request.subfolders = true;
    request.tag = "TAG";
    return request;
}

TEST(PreviewAndRun, ThePreviewPredictsEveryFileAsTheRunThenDoesIt) {
    MemoryFileSystem previewed, applied;
    fill(previewed);
    fill(applied);
    Recorder preview, run;
    RenameRequest request = request_for("D:\\");
    const Paths before = previewed.files();

    EXPECT_EQ(preview_renames(previewed, request, preview), kSomeFailed);
    EXPECT_TRUE(previewed.renames.empty()) << "a preview renamed something";
    EXPECT_EQ(previewed.files(), before);

    MemoryJournal journal;
    ManualClock clock;
    auto files = list_files(applied, request);
    EXPECT_EQ(apply_renames(applied, request, files, journal, run, clock), kSomeFailed);

    const auto& expected = kEveryOutcome;
    ASSERT_EQ(preview.files.size(), std::size(expected));
    ASSERT_EQ(run.files.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(preview.files[i].old_path, expected[i].path);
        EXPECT_EQ(preview.files[i].outcome, expected[i].outcome);
        EXPECT_EQ(preview.files[i].moves, expected[i].moves);
        EXPECT_EQ(run.files[i].old_path, preview.files[i].old_path);
        EXPECT_EQ(run.files[i].new_path, preview.files[i].new_path);
        EXPECT_EQ(run.files[i].outcome, preview.files[i].outcome);
        EXPECT_EQ(run.files[i].moves, preview.files[i].moves);
    }
    EXPECT_EQ(preview.totals, run.totals);
    EXPECT_TRUE(applied.exists("D:\\verTAG.2\\readme"));
    EXPECT_TRUE(applied.exists("D:\\r\\zTAGTAG.txt"));
    EXPECT_TRUE(applied.exists("D:\\r\\zTAG.txt"));
}

TEST(PreviewAndRun, ThePreviewReadsAFolderItNeverWalkedWhenANewPathLeadsThere) {
    // Only *.txt is listed, so the walk never reads the whole folder; the
    // taken name (not matching the pattern) must still be found.
    MemoryFileSystem fs;
    fs.add_file("D:\\d\\a.txt");
    fs.add_file("D:\\d\\TAGa.txt");
    fs.add_file("D:\\d\\b.txt");
    RenameRequest request = request_for("D:\\d");
    request.rule = Rule::prefix;
    request.pattern = "?.txt";
    Recorder preview;
    preview_renames(fs, request, preview);
    ASSERT_EQ(preview.files.size(), 2u);
    EXPECT_EQ(preview.files[0].outcome, RenameOutcome::exists);
    EXPECT_EQ(preview.files[1].outcome, RenameOutcome::renamed);
}

// MoveFileA moves a file to another volume (another drive, a share) by
// copying it and deleting the original: the preview predicts that move as
// the run then makes it, and undo brings the file back. (In the tree, each
// name at its top is a volume of its own: the filter turns D:\v\x.txt into
// v\x.txt, on the volume "v".)
TEST(PreviewAndRun, AMoveToAnotherVolumeIsPredictedAsTheRunMakesIt) {
    MemoryFileSystem fs;
    fs.add_file("D:\\v\\x.txt");
    fs.add_folder("v");
    RenameRequest request = request_for("D:\\v");
    request.tag = "";
    request.filter = "D:\\";
    Recorder preview, run, undone;
    EXPECT_EQ(preview_renames(fs, request, preview), kAllDone);
    ASSERT_EQ(preview.files.size(), 1u);
    EXPECT_EQ(preview.files[0].new_path, "v\\x.txt");
    EXPECT_EQ(preview.files[0].outcome, RenameOutcome::renamed);
    EXPECT_TRUE(preview.files[0].moves);

    MemoryJournal journal;
    ManualClock clock;
    EXPECT_EQ(apply_renames(fs, request, list_files(fs, request), journal, run, clock), kAllDone);
    EXPECT_EQ(files_of(fs), Paths{"v\\x.txt"});
    EXPECT_EQ(undo_journal(fs, read_journal(journal.bytes), true, undone), kAllDone);
    EXPECT_EQ(files_of(fs), Paths{"D:\\v\\x.txt"});
}

// The same work with --unicode's texts (WTF-8, the rules' byte walk) on the
// tree's Unicode variant: names exactly as found ("a." beside "a", a folder
// "x." entered), case beyond ASCII, and parts the rules make that Win32
// would resolve refused; the run does what the preview said, and the undo
// takes it all back.
TEST(PreviewAndRun, UnicodeTextsOnATreeOfExactNames) {
    const Text emoji = "\xF0\x9F\x98\x80", alpha = "\xCE\xB1", capital_alpha = "\xCE\x91";
    struct Case {
        Text path;
        RenameOutcome outcome;
        Text new_path;
    } cases[] = {
        {"D:\\u\\a.", RenameOutcome::not_exact, "D:\\u\\aTAG."},
        {"D:\\u\\a", RenameOutcome::renamed, "D:\\u\\a"},
        {"D:\\u\\" + emoji + ".txt", RenameOutcome::renamed, "D:\\u\\" + emoji + "TAG.txt"},
        {"D:\\u\\" + alpha + ".txt", RenameOutcome::exists, "D:\\u\\" + alpha + "TAG.txt"},
        {"D:\\u\\x.\\b.txt", RenameOutcome::renamed, "D:\\u\\x.\\bTAG.txt"},
        {"D:\\u\\@..@\\f.txt", RenameOutcome::not_exact, "D:\\u\\..\\fTAG.txt"},
    };
    MemoryFileSystem previewed(TextWalk::wtf8), applied(TextWalk::wtf8);
    for (MemoryFileSystem* fs : {&previewed, &applied}) {
        for (const Case& c : cases) fs->add_file(c.path);
        fs->add_folder("D:\\u\\" + capital_alpha + "TAG.txt");
    }
    const Paths before = files_of(applied);
    RenameRequest request = request_for("D:\\u");
    request.filter = "@";
    request.walk = TextWalk::wtf8;
    Recorder preview, run, undone;
    EXPECT_EQ(preview_renames(previewed, request, preview), kSomeFailed);
    MemoryJournal journal;
    ManualClock clock;
    EXPECT_EQ(apply_renames(applied, request, list_files(applied, request), journal, run, clock),
              kSomeFailed);
    ASSERT_EQ(preview.files.size(), std::size(cases));
    ASSERT_EQ(run.files.size(), std::size(cases));
    std::map<Text, const Recorder::File*> by_path;
    for (std::size_t i = 0; i < run.files.size(); ++i) {
        SCOPED_TRACE(run.files[i].old_path);
        EXPECT_EQ(preview.files[i].old_path, run.files[i].old_path);
        EXPECT_EQ(preview.files[i].new_path, run.files[i].new_path);
        EXPECT_EQ(preview.files[i].outcome, run.files[i].outcome);
        by_path[run.files[i].old_path] = &run.files[i];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(by_path.count(c.path), 1u);
        EXPECT_EQ(by_path[c.path]->outcome, c.outcome);
        EXPECT_EQ(by_path[c.path]->new_path, c.new_path);
        EXPECT_TRUE(applied.exists(c.outcome == RenameOutcome::renamed ? c.new_path : c.path));
    }
    EXPECT_EQ(journal.bytes.substr(0, 24), "velmora-journal 2 wtf-8 ");
    JournalContents contents = read_journal(journal.bytes);
    EXPECT_EQ(contents.texts, TextWalk::wtf8);
    EXPECT_EQ(undo_journal(applied, contents, true, undone), kAllDone);
    EXPECT_EQ(files_of(applied), before);

    // A WTF-8 journal's path that is no WTF-8 (here a code page's bytes) is
    // refused, never read with U+FFFD in it.
    applied.add_file("D:\\u\\new");
    DirectoryEntry identity;
    JournalContents foreign = read_journal(
        journal_header(TextWalk::wtf8) + intent_line(0, "D:\\u\\\xD6\xD0", "D:\\u\\new", identity) +
        outcome_line(0, RenameOutcome::renamed));
    Recorder refused;
    EXPECT_EQ(undo_journal(applied, foreign, true, refused), kSomeFailed);
    ASSERT_EQ(refused.files.size(), 1u);
    EXPECT_EQ(refused.files[0].outcome, RenameOutcome::not_exact);
    EXPECT_TRUE(applied.exists("D:\\u\\new"));
}

TEST(JournalAndUndo, AnUndoTakesTheTreeBackAndASecondUndoChangesNothing) {
    MemoryFileSystem fs;
    fill(fs);
    const Paths before = files_of(fs);
    MemoryJournal journal;
    ManualClock clock;  // stands still: a run's looks never age
    Recorder run;
    RenameRequest request = request_for("D:\\");
    ASSERT_EQ(apply_renames(fs, request, list_files(fs, request), journal, run, clock),
              kSomeFailed);
    ASSERT_NE(files_of(fs), before);

    JournalContents contents = read_journal(journal.bytes);
    ASSERT_TRUE(contents.is_journal);
    EXPECT_EQ(contents.unread_bytes, 0u);

    Recorder predicted, undone, again;
    EXPECT_EQ(undo_journal(fs, contents, false, predicted), kAllDone);
    fs.renames.clear();
    EXPECT_EQ(undo_journal(fs, contents, true, undone), kAllDone);
    EXPECT_EQ(files_of(fs), before);
    // Newest first: zTAG.txt went back before zTAGTAG.txt could.
    ASSERT_EQ(predicted.files.size(), undone.files.size());
    for (std::size_t i = 0; i < undone.files.size(); ++i) {
        EXPECT_EQ(predicted.files[i].outcome, undone.files[i].outcome);
        EXPECT_EQ(predicted.files[i].old_path, undone.files[i].old_path);
    }
    fs.renames.clear();
    EXPECT_EQ(undo_journal(fs, contents, true, again), kAllDone);
    EXPECT_EQ(files_of(fs), before);
    for (const Recorder::File& report : again.files) EXPECT_TRUE(report.nothing_to_do);
}

TEST(JournalAndUndo, ARunCutOffAtAnyWriteIsUndoneCompletely) {
    // The run is cut off where the journal could not take a write: write 0 is
    // the header, write k+1 the outcome of file k-1 with the intent of file k
    // (so file k is not renamed, and file k-1's outcome is lost, as a killed
    // process leaves it), the last one the last outcome.
    MemoryFileSystem probe;
    fill(probe);
    RenameRequest request = request_for("D:\\");
    int files = static_cast<int>(list_files(probe, request).files.size());
    for (int cut = 1; cut <= files + 1; ++cut) {
        SCOPED_TRACE("journal write " + std::to_string(cut) + " refused");
        MemoryFileSystem fs;
        fill(fs);
        const Paths before = files_of(fs);
        MemoryJournal journal;
        ManualClock clock;  // stands still: a run's looks never age
        journal.refuse_at = cut;
        Recorder run, undone;
        EXPECT_EQ(apply_renames(fs, request, list_files(fs, request), journal, run, clock),
                  kCannotGoOn);
        EXPECT_EQ(static_cast<int>(fs.renames.size()), cut - 1)
            << "a rename after the failed write";
        undo_journal(fs, read_journal(journal.bytes), true, undone);
        EXPECT_EQ(files_of(fs), before);
    }
}

TEST(JournalAndUndo, UndoLeavesAloneWhatTheRunDidNotLeave) {
    MemoryFileSystem fs;
    fs.add_file("D:\\d\\a.txt");
    fs.add_file("D:\\d\\b.txt");
    fs.add_file("D:\\d\\c.txt");
    fs.add_file("D:\\d\\d.txt");
    MemoryJournal journal;
    ManualClock clock;  // stands still: a run's looks never age
    Recorder run;
    RenameRequest request = request_for("D:\\d");
    apply_renames(fs, request, list_files(fs, request), journal, run, clock);
    // Another file where aTAG.txt was, a.txt back beside bTAG.txt, and cTAG.txt gone.
    fs.rename("D:\\d\\aTAG.txt", "D:\\d\\kept.txt");
    fs.add_file("D:\\d\\aTAG.txt");
    fs.add_file("D:\\d\\b.txt");
    fs.rename("D:\\d\\cTAG.txt", "D:\\d\\elsewhere.txt");
    // dTAG.txt gone, and a new d.txt made: not the file the run renamed.
    fs.rename("D:\\d\\dTAG.txt", "D:\\d\\away.txt");
    fs.add_file("D:\\d\\d.txt");
    const Paths before_undo = files_of(fs);

    Recorder undone;
    EXPECT_EQ(undo_journal(fs, read_journal(journal.bytes), true, undone), kSomeFailed);
    EXPECT_EQ(files_of(fs), before_undo) << "undo renamed a file the run did not rename";
    std::map<Text, RenameOutcome> outcomes;
    for (const Recorder::File& report : undone.files) outcomes[report.new_path] = report.outcome;
    EXPECT_EQ(outcomes["D:\\d\\a.txt"], RenameOutcome::gone);    // another file stands there
    EXPECT_EQ(outcomes["D:\\d\\b.txt"], RenameOutcome::exists);  // both paths are taken
    EXPECT_EQ(outcomes["D:\\d\\c.txt"], RenameOutcome::gone);    // neither path exists
    EXPECT_EQ(outcomes["D:\\d\\d.txt"], RenameOutcome::gone);    // another file at the old path
}

// Journals outlive the program that wrote them: the lines are pinned byte
// for byte, their CRC-32 as zip computes it.
TEST(JournalFormat, LinesAreExactlyTheDocumentedBytes) {
    DirectoryEntry identity;
    identity.size = 12;
    identity.created = 34;
    identity.written = 56;
    EXPECT_EQ(journal_header(), "velmora-journal 1 a7a3bf47\n");
    EXPECT_EQ(intent_line(3, "D:\\a.txt", "D:\\aT.txt", identity),
              "I 3 443a5c612e747874 443a5c61542e747874 12 34 56 9ce5f0f1\n");
    EXPECT_EQ(outcome_line(3, RenameOutcome::renamed), "D 3 a286b9ba\n");
    EXPECT_EQ(outcome_line(4, RenameOutcome::no_folder), "F 4 no-folder b3a3f051\n");
    std::string out = "kept ";
    append_intent_line(out, 3, "D:\\a.txt", "D:\\aT.txt", identity);
    EXPECT_EQ(out, "kept " + intent_line(3, "D:\\a.txt", "D:\\aT.txt", identity));
}

TEST(JournalFormat, EveryByteButNulSurvivesAndDamageStopsTheReading) {
    Text odd;
    for (int byte = 1; byte < 256; ++byte) odd += static_cast<char>(byte);
    DirectoryEntry identity;
    identity.size = 12;
    identity.created = 34;
    identity.written = 56;
    std::string bytes =
        journal_header() + intent_line(0, odd, odd + "x", identity) +
        outcome_line(0, RenameOutcome::renamed) + intent_line(1, "D:\\a", "", identity) +
        outcome_line(1, RenameOutcome::no_folder) + intent_line(2, "D:\\b", "D:\\c", identity);
    JournalContents whole = read_journal(bytes);
    ASSERT_EQ(whole.entries.size(), 3u);
    EXPECT_EQ(whole.unread_bytes, 0u);
    EXPECT_EQ(whole.entries[0].old_path, odd);
    EXPECT_EQ(whole.entries[0].new_path, odd + "x");
    EXPECT_EQ(whole.entries[0].state, JournalEntry::State::done);
    EXPECT_EQ(whole.entries[0].written, 56u);
    EXPECT_EQ(whole.entries[1].new_path, "");
    EXPECT_EQ(whole.entries[1].state, JournalEntry::State::failed);
    EXPECT_EQ(whole.entries[2].state, JournalEntry::State::intended);

    struct Case {
        const char* label;
        std::string bytes;
        std::size_t entries;
    } cases[] = {
        {"cut inside the last line", bytes.substr(0, bytes.size() - 5), 2},
        {"a byte changed in the second entry",
         bytes.substr(0, bytes.find("I 1") + 4) + "9" + bytes.substr(bytes.find("I 1") + 5), 1},
        {"an outcome for another entry",
         journal_header() + intent_line(0, "a", "b", identity) +
             outcome_line(7, RenameOutcome::renamed),
         1},
        {"no header", bytes.substr(bytes.find('\n') + 1), 0},
        {"a size past 64 bits",
         journal_header() + intent_line(0, "a", "b", identity) +
             outcome_line(0, RenameOutcome::renamed) +
             "I 1 61 62 18446744073709551616 1 1 710c2eb5\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        JournalContents read = read_journal(c.bytes);
        EXPECT_EQ(read.entries.size(), c.entries);
        EXPECT_GT(read.unread_bytes, 0u);
    }
}

// A reason code for every outcome, each its own, and read back as written:
// journals and scripts outlive the program that wrote them.
TEST(ReasonCodes, EveryOutcomeHasItsOwnCodeReadBackAsWritten) {
    std::set<std::string> codes;
    for (int i = 0; i < kOutcomeCount; ++i) {
        auto outcome = static_cast<RenameOutcome>(i);
        SCOPED_TRACE(reason_code(outcome));
        EXPECT_TRUE(codes.insert(reason_code(outcome)).second);
        EXPECT_EQ(outcome_of_code(reason_code(outcome)), outcome);
    }
    EXPECT_EQ(codes.count("bad-name"), 1u);
    EXPECT_EQ(codes.count("pattern-limit"), 1u);
    EXPECT_EQ(outcome_of_code("a-reason-of-tomorrow"), RenameOutcome::failed);
}

TEST(Options, ArgumentsAreTakenApartAsDocumented) {
    struct Case {
        const char* label;
        std::vector<Text> arguments;
        Command command;
        Text folder, tag = "", pattern = "";
        bool apply = false, subfolders = false;
        std::optional<Language> language = std::nullopt;
    } cases[] = {
        {.label = "options after the folder",
         .arguments = {"suffix", "D:\\d", "--tag", "T", "--apply"},
         .command = Command::suffix,
         .folder = "D:\\d",
         .tag = "T",
         .apply = true},
        {.label = "options before the folder",
         .arguments = {"prefix", "--subfolders", "--tag", "T", "D:\\d"},
         .command = Command::prefix,
         .folder = "D:\\d",
         .tag = "T",
         .subfolders = true},
        {.label = "an empty tag and blanks kept",
         .arguments = {"suffix", " D:\\d ", "--tag", "", "--pattern", " "},
         .command = Command::suffix,
         .folder = " D:\\d ",
         .tag = "",
         .pattern = " "},
        {.label = "a value that looks like an option",
         .arguments = {"suffix", "D:\\d", "--tag", "--apply"},
         .command = Command::suffix,
         .folder = "D:\\d",
         .tag = "--apply"},
        {.label = "-- ends the options",
         .arguments = {"scan", "--", "--odd folder"},
         .command = Command::scan,
         .folder = "--odd folder"},
        // Every command takes --lang, wherever it stands.
        {.label = "a language after the folder",
         .arguments = {"scan", "D:\\d", "--lang", "en"},
         .command = Command::scan,
         .folder = "D:\\d",
         .language = Language::english},
        {.label = "a language before the folder",
         .arguments = {"prefix", "--lang", "zh", "D:\\d", "--tag", "T"},
         .command = Command::prefix,
         .folder = "D:\\d",
         .tag = "T",
         .language = Language::chinese},
        {.label = "a language with help",
         .arguments = {"--help", "--lang", "en"},
         .command = Command::help,
         .folder = "",
         .language = Language::english},
        {.label = "a language with version",
         .arguments = {"--version", "--lang", "zh"},
         .command = Command::version,
         .folder = "",
         .language = Language::chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Options options;
        UsageError error;
        ASSERT_TRUE(parse_options(c.arguments, options, error))
            << usage_error_text(error, Language::english);
        EXPECT_EQ(options.command, c.command);
        EXPECT_EQ(options.folder, c.folder);
        EXPECT_EQ(options.tag, c.tag);
        EXPECT_EQ(options.pattern, c.pattern);
        EXPECT_EQ(options.apply, c.apply);
        EXPECT_EQ(options.subfolders, c.subfolders);
        EXPECT_EQ(options.language, c.language);
    }
}

TEST(Options, BadUsageIsRefusedWithOneLine) {
    struct Case {
        const char* label;
        std::vector<Text> arguments;
    } cases[] = {
        {"no command", {}},
        {"an unknown command", {"rename", "D:\\d"}},
        {"an unknown option", {"scan", "D:\\d", "--recursive"}},
        {"an option of another command", {"scan", "D:\\d", "--tag", "T"}},
        {"no folder", {"suffix", "--tag", "T"}},
        {"no tag", {"suffix", "D:\\d"}},
        {"a value missing", {"suffix", "D:\\d", "--tag"}},
        {"an option twice", {"suffix", "D:\\d", "--tag", "a", "--tag", "b"}},
        {"two folders", {"scan", "D:\\d", "D:\\e"}},
        {"a journal without apply", {"suffix", "D:\\d", "--tag", "T", "--journal", "j"}},
        {"help with more", {"--help", "scan"}},
        {"help with an option of another command", {"--help", "--tag", "T"}},
        {"an unknown language", {"scan", "D:\\d", "--lang", "fr"}},
        {"a language twice", {"scan", "D:\\d", "--lang", "en", "--lang", "zh"}},
        {"a language without its value", {"scan", "D:\\d", "--lang"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Options options;
        UsageError error;
        EXPECT_FALSE(parse_options(c.arguments, options, error));
        for (Language language : {Language::chinese, Language::english}) {
            Text text = usage_error_text(error, language);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.find('\n'), Text::npos) << "the message is one line";
        }
    }
}

// A command line that cannot be taken apart still gives its language to
// its message, read as far as it can be.
TEST(Options, ABadCommandLineStillGivesItsLanguage) {
    struct Case {
        const char* label;
        std::vector<Text> arguments;
        std::optional<Language> language;
    } cases[] = {
        {"an unknown command", {"rename", "--lang", "en"}, Language::english},
        {"an unknown option before it", {"scan", "--x", "--lang", "zh"}, Language::chinese},
        {"after the end of the options", {"scan", "--", "--lang", "en"}, std::nullopt},
        {"a value it does not know", {"scan", "d", "--lang", "fr"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(language_of_arguments(c.arguments), c.language);
    }
}

TEST(Options, HelpNamesEveryCommandAndOptionInBothLanguages) {
    for (Language language : {Language::chinese, Language::english}) {
        const Text help(message_text(language, Message::usage));
        for (const Text& name : known_names()) {
            SCOPED_TRACE(name);
            EXPECT_NE(help.find(" " + name), Text::npos);
        }
    }
}

}  // namespace
}  // namespace velmora::cli
