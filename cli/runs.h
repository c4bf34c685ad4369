#pragma once
// What velmora-cli does, on the core and the FileSystem seam alone: the scan,
// the preview that predicts a run file by file, the run itself with its
// journal, and the undo of a journal. Output goes to a Reporter.
#include <utility>
#include <vector>

#include "cli/clock.h"
#include "cli/journal_format.h"
#include "cli/journal_writer.h"
#include "cli/reporter.h"
#include "core/rename.h"
#include "core/replace_rule.h"
#include "core/run_order.h"
#include "platform/file_system.h"

namespace velmora::cli {

// Exit statuses.
inline constexpr int kAllDone = 0;
inline constexpr int kSomeFailed = 1;
inline constexpr int kBadUsage = 2;
inline constexpr int kCannotGoOn = 3;

struct RenameRequest {
    Text folder, pattern;
    bool subfolders = false;
    Rule rule = Rule::suffix;
    Text tag, filter;
    // How the texts are held: ANSI, or WTF-8 (--unicode); the journal says so.
    TextWalk walk = TextWalk::code_page;
    // replace: its rule (rule above is then not used) and the order of the
    // run; null for suffix and prefix, which run in the walk's order.
    const ReplaceRule* replace = nullptr;
    Order order = Order::natural;
};

// Lists the files as 先看看 would, each as the walk finds it.
int scan_files(FileSystem& fs, const Text& folder, const Text& pattern, bool subfolders,
               Reporter& reporter);

// Predicts each file's outcome, in list order, changing nothing.
int preview_renames(FileSystem& fs, const RenameRequest& request, Reporter& reporter);

// The files a run will work through, in list order, as the walk saw them,
// and the folders the walk could not read (wholly): files of theirs may be
// missing from the list.
// For replace, in the run's order, with each file's new path fixed before
// the run starts (plan, one a file): every number follows from the listing
// and the rule alone, never from what the disk answers.
struct PlannedRename {
    Text to;
    // Why the rule refuses the file (nothing is asked of the system); to is
    // then what a report shows.
    Objection refused;
};
struct ListedFiles {
    std::vector<ListedFile> files;
    std::vector<Text> unreadable_folders;
    std::vector<PlannedRename> plan;  // replace only
};
ListedFiles list_files(FileSystem& fs, const RenameRequest& request);

// Renames the listed files as a click on 替换 does, writing the journal ahead
// of each rename: one write before each rename holds the last file's outcome
// and this file's intent. A journal write that fails stops the run before
// the next rename (kCannotGoOn). A folder the walk could not read is
// reported first, and makes the run no full success (kSomeFailed at best).
// The clock tells how old a look at a file is.
int apply_renames(FileSystem& fs, const RenameRequest& request, const ListedFiles& files,
                  JournalWriter& journal, Reporter& reporter, Clock& clock);

// Renames back what a journal says was renamed, newest first: the entries
// done, a last intent without an outcome (the run may have been killed in
// that rename), and renames the system reported failed (the file may have
// been renamed all the same, its answer lost). A file is renamed back only when it still stands at
// its new path with the identity the walk saw, and its old path is free. Without apply, only
// predicts.
int undo_journal(FileSystem& fs, const JournalContents& journal, bool apply, Reporter& reporter);

}  // namespace velmora::cli
