#pragma once
// The two batch renames: every file gets the tag text in front of its
// extension (suffix) or its name (prefix), the filter text is removed from
// the whole new path, and each file is renamed in list order.
#include "core/control_operations.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace velmora {

enum class Rule { suffix, prefix };

// The new path, computed purely by text on the full path: every occurrence of
// the anchor (suffix: "." and all after the path's last full stop; prefix:
// all after its last backslash) gets the tag in front, folder names included,
// then every occurrence of the filter is removed.
//   compute_new_path("D:\\d\\a.txt", Rule::suffix, "TAG", "") == "D:\\d\\aTAG.txt"
//   compute_new_path("D:\\d\\a.txt", Rule::prefix, "TAG", "") == "D:\\d\\TAGa.txt"
// The walk says how the texts are held (text.h); a WTF-8 result is made
// canonical, since the tag or the filter can leave a high surrogate right
// before a low one.
template <TextWalk W = TextWalk::code_page>
Text compute_new_path(const Text& path, Rule rule, const Text& tag, const Text& filter);
// The same into result (not path itself), reusing its room.
template <TextWalk W = TextWalk::code_page>
void compute_new_path(const Text& path, Rule rule, const Text& tag, const Text& filter,
                      Text& result);

// What one run works through and whom it tells.
class RenameRun {
public:
    virtual ~RenameRun() = default;
    // The k-th file's path, then the tag and filter texts, read for each file
    // in this order.
    virtual Text path(int k) = 0;
    virtual Text tag() = 0;
    virtual Text filter() = 0;
    // A new path fixed before the run (velmora-cli replace): true with it in
    // to, and then neither the tag nor the filter is read.
    virtual bool planned_path(int k, Text& to) {
        (void)k, (void)to;
        return false;
    }
    // Just before the rename is asked for; false ends the run there.
    virtual bool before_rename(int k, const Text& from, const Text& to) {
        (void)k, (void)from, (void)to;
        return true;
    }
    // Asks for the rename. A run that has looked at the source itself (is it
    // still a file?) may spare the file system its own look.
    virtual RenameOutcome rename(FileSystem& fs, int k, const Text& from, const Text& to) {
        (void)k;
        return fs.rename(from, to);
    }
    virtual void after_rename(int k, const Text& from, const Text& to, RenameOutcome outcome) = 0;
};

// Renames count files, each once, in order: the new path by rule, and the
// rename asked for even when it equals the old path. Gives how many files
// were handled (count, unless before_rename ended the run).
template <TextWalk W = TextWalk::code_page>
int run_renames(FileSystem& fs, Rule rule, int count, RenameRun& run);

// The click handler of 按钮2 (suffix) and 按钮3 (prefix): runs over 列表框1,
// with the tag of 编辑框2 or 编辑框3 and the filter of 编辑框5; the list ends
// holding exactly the files whose rename failed, in order.
void batch_rename(ControlOperations& controls, FileSystem& fs, Rule rule);

}  // namespace velmora
