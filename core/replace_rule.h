#pragma once
// velmora-cli replace: what the rule makes of each listed file's name. The
// scope (the stem, the whole name or the extension) is searched with the
// pattern and rewritten by the template; the folder part of a path never
// changes. Names are matched as UTF-16, converted exactly at the file system
// seam (from the code page, or from WTF-8).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/pattern.h"
#include "core/replace_template.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace velmora {

// What of a name is searched. Only the name's own full stops count: the
// stem is what stands before its last one, the extension what follows it
// (".bashrc": an empty stem, the extension "bashrc"); a name without a full
// stop is all stem and has no extension.
enum class Scope { stem, name, extension };

// Whether a name can be a file's name on Windows, as typed: not empty, "."
// or "..", no character below U+0020 nor any of \ / : * ? " < > |, not ending
// in a full stop or a space, and not a device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, COM and LPT with a superscript 1, 2 or 3, in any
// case, with any extension).
//   is_good_name(u"a.txt") == true;  is_good_name(u"nul.tar.gz") == false
bool is_good_name(std::u16string_view name);

struct ReplaceRule {
    Pattern* pattern = nullptr;  // compiled, not owned
    ReplaceTemplate replacement;
    Scope scope = Scope::stem;
    std::int64_t start = 1, step = 1;  // the k-th file numbered gets start + step * k
};

// The rule applied to files in run order. The k-th file (from 0) whose
// scope holds a match gets the number start + step * k; a file without a
// match, or one that cannot be searched, takes none. So every number
// follows from the order and the rule alone.
class Replacer {
public:
    Replacer(const ReplaceRule& rule, FileSystem& fs) : rule_(rule), fs_(fs) {}

    // The next file's new path, the file found in folder (a folder text that
    // ends in its separator, as the walk gives it) as entry: nothing when the
    // rule gives it a new path (the old one when its scope holds no match),
    // or why the rule refuses it: bad_name, pattern_limit, or not_exact (a
    // name that is no exact text of the code page, before or after). A
    // refused file's new_path is the rule's result where it can be shown,
    // else its old path.
    Objection next(std::string_view folder, const DirectoryEntry& entry, Text& new_path);

private:
    const ReplaceRule& rule_;
    FileSystem& fs_;
    std::int64_t numbered_ = 0;
    // Buffers every file reuses.
    std::u16string name_, replacement_, replaced_;
    bool replacement_ready_ = false;  // a template without {n} is written once
    Text text_;
};

}  // namespace velmora
