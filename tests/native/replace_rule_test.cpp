// The rule of velmora-cli replace on names, with the real engine (PCRE2):
// one row a case, the expected names written out by hand. Texts here are
// UTF-8 (this file is compiled without the code page), and the rows of the
// default mode are converted to code page 936 by the test's own table.
#include "core/replace_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/wtf8.h"
#include "cp936.h"
#include "memory_file_system.h"

namespace velmora {
namespace {

using test_support::MemoryFileSystem;
using test_support::text_in_mode;
using test_support::utf8_of_text;

// A lone high surrogate in WTF-8, as a name from the disk may hold one.
#define LONE_HIGH "\xED\xA0\xBD"

// One table row: a pattern with its options, a template, the names fed in order through a single
// Replacer, and what each name should become.
struct Case {
    const char* label;
    const char* find;
    // An empty template deletes each match, as the device-name row shows with COM0x.txt becoming
    // COM0.txt.
    const char* with = "";
    // This flag is also passed to parse_template, so the template is read in the same mode as the
    // pattern.
    bool regex = false;
    Scope scope = Scope::stem;
    std::vector<const char*> names;
    // Each name's new name, or "!" and the reason the rule refuses it.
    std::vector<const char*> expected;
    bool ignore_case = false;
    // Replace only the first match in a name instead of every one.
    bool first = false;
    // These set the number {n} gives: the first name with a match takes start, and each later name
    // with a match adds step; start 1 and step -2 give 1, -1, -3, written as 01, -01, -03 under
    // {n:2}.
    std::int64_t start = 1, step = 1;
    // In code_page rows each name is converted from UTF-8 by text_in_mode and each result back by
    // utf8_of_text, so the table itself stays in UTF-8.
    TextWalk mode = TextWalk::wtf8;
};

// Turns a refusal into the table's "!" code; any outcome not listed gives "!other", which no row
// expects, so it shows as a mismatch.
const char* reason_of(RenameOutcome outcome) {
    switch (outcome) {
        case RenameOutcome::bad_name:
            return "!bad-name";
        case RenameOutcome::pattern_limit:
            return "!pattern-limit";
        case RenameOutcome::not_exact:
            return "!not-exact";
        default:
            return "!other";
    }
}

// The rule over the row's names in order, each in the folder D:\d\.
std::vector<std::string> apply(const Case& c) {
    // The in-memory file system takes the row's mode and is handed to the Replacer; no files are
    // added to it.
    MemoryFileSystem fs(c.mode);
    std::u16string find, with;
    EXPECT_TRUE(append_utf16(find, c.find));
    EXPECT_TRUE(append_utf16(with, c.with));
    PatternError pattern_error;
    std::unique_ptr<Pattern> pattern =
        compile_pattern(find, {c.regex, c.ignore_case, c.first}, pattern_error);
    // A pattern that fails to compile yields an empty result, so the row fails on its comparison
    // and the loop goes on to the next row.
    EXPECT_TRUE(pattern) << pattern_error.message;
    if (!pattern) return {};
    ReplaceRule rule;
    TemplateError template_error;
    EXPECT_TRUE(parse_template(with, c.regex, rule.replacement, template_error));
    // The Replacer reads the pattern through this pointer; the unique_ptr keeps it alive until
    // apply returns, after the Replacer, declared later, is destroyed.
    rule.pattern = pattern.get();
    rule.scope = c.scope;
    rule.start = c.start;
    rule.step = c.step;
    // One Replacer serves the whole row, so its number carries from name to name: "a-b-c.txt" then
    // "d-e.txt" give a1b1c.txt and d2e.txt.
    Replacer replacer(rule, fs);
    const Text folder = "D:\\d\\";
    std::vector<std::string> results;
    for (const char* name : c.names) {
        DirectoryEntry entry;
        entry.name = text_in_mode(name, c.mode);
        Text new_path;
        // A set Objection holds the reason the name is refused; otherwise new_path holds the
        // folder and the new name, which may equal the old one, as README does under the extension
        // scope.
        Objection refused = replacer.next(folder, entry, new_path);
        if (refused) {
            results.push_back(reason_of(*refused));
            continue;
        }
        EXPECT_EQ(new_path.compare(0, folder.size(), folder), 0) << "the folder never changes";
        // Only the name past the folder is compared, converted back to UTF-8.
        results.push_back(utf8_of_text(new_path.substr(folder.size()), c.mode));
    }
    return results;
}

TEST(ReplaceRule, NamesAsTheRuleMakesThem) {
    // Some worked rows: "aa" over "aaaaa" takes two matches and leaves the last a, giving bba;
    // "x*" over "abc" matches empty before each letter and at the end, giving -a-b-c-; with {n:3},
    // a7 and c12 take 1 and 2, while b, without a match, takes none.
    const Case cases[] = {
        // Groups and the template.
        {.label = "a group in the stem",
         .find = "(\\d+)",
         .with = "IMG_$1",
         .regex = true,
         .names = {"clip01.mp4"},
         .expected = {"clipIMG_01.mp4"}},
        {.label = "named groups move a date",
         .find = "(?<y>\\d{4})-(?<m>\\d\\d) (?<rest>.*)",
         .with = "${rest} ${m}.${y}",
         .regex = true,
         .names = {"2024-05 海边.jpg"},
         .expected = {"海边 05.2024.jpg"}},
        {.label = "$$ is a dollar sign",
         .find = "a",
         .with = "$$",
         .names = {"cat.txt"},
         .expected = {"c$t.txt"}},
        {.label = "${1}2 is group 1, then 2",
         .find = "(a)",
         .with = "${1}2",
         .regex = true,
         .names = {"cat.txt"},
         .expected = {"ca2t.txt"}},
        {.label = "a group that took no part gives nothing",
         .find = "(x)?a",
         .with = "[$1]",
         .regex = true,
         .names = {"cat.txt"},
         .expected = {"c[]t.txt"}},
        {.label = "$0 in literal mode",
         .find = "at",
         .with = "($0)",
         .names = {"cat.txt"},
         .expected = {"c(at).txt"}},
        // Case, one-to-one: never SS, no final sigma.
        {.label = "upper case of German",
         .find = ".+",
         .with = "\\U$0",
         .regex = true,
         .names = {"straße.txt"},
         .expected = {"STRAẞE.txt"}},
        {.label = "upper case of Greek and Cyrillic, Chinese as it is",
         .find = "\\w+",
         .with = "\\U$0",
         .regex = true,
         .names = {"σοφία привет 照片.txt"},
         .expected = {"ΣΟΦΊΑ ПРИВЕТ 照片.txt"}},
        {.label = "lower case, no final sigma",
         .find = ".+",
         .with = "\\L$0",
         .regex = true,
         .names = {"ΑΣ.txt"},
         .expected = {"ασ.txt"}},
        {.label = "title case, \\u\\L",
         .find = "\\w+",
         .with = "\\u\\L$0",
         .regex = true,
         .names = {"hELLO wORLD.txt"},
         .expected = {"Hello World.txt"}},
        {.label = "\\U over literal text and a group, ended by \\E",
         .find = "(b)",
         .with = "\\Ux$1\\Ey",
         .regex = true,
         .names = {"abc.txt"},
         .expected = {"aXByc.txt"}},
        {.label = "extensions lower-cased",
         .find = ".+",
         .with = "\\L$0",
         .regex = true,
         .scope = Scope::extension,
         .names = {"IMG_1.JPG", "IMG_2.Jpeg", "README"},
         .expected = {"IMG_1.jpg", "IMG_2.jpeg", "README"}},
        // Numbers: only files with a match take one, in order.
        {.label = "numbers padded, a file without a match takes none",
         .find = "\\d+",
         .with = "{n:3}",
         .regex = true,
         .names = {"a7.txt", "b.txt", "c12.txt"},
         .expected = {"a001.txt", "b.txt", "c002.txt"}},
        {.label = "a negative step, padding counts digits only",
         .find = "x",
         .with = "{n:2}",
         .names = {"x.a", "x.b", "x.c"},
         .expected = {"01.a", "-01.b", "-03.c"},
         .start = 1,
         .step = -2},
        {.label = "the same number for every match in one name",
         .find = "-",
         .with = "{n}",
         .names = {"a-b-c.txt", "d-e.txt"},
         .expected = {"a1b1c.txt", "d2e.txt"},
         .start = 1},
        {.label = "{{ and other braces",
         .find = "a",
         .with = "{{n}-{x}",
         .names = {"a.txt"},
         .expected = {"{n}-{x}.txt"}},
        // Which matches.
        {.label = "every match, left to right, without overlap",
         .find = "aa",
         .with = "b",
         .names = {"aaaaa.txt"},
         .expected = {"bba.txt"}},
        {.label = "only the first",
         .find = "a",
         .with = "X",
         .names = {"banana.txt"},
         .expected = {"bXnana.txt"},
         .first = true},
        {.label = "empty matches, as a global substitution takes them",
         .find = "x*",
         .with = "-",
         .regex = true,
         .names = {"abc.txt"},
         .expected = {"-a-b-c-.txt"}},
        {.label = "the start",
         .find = "^",
         .with = "P_",
         .regex = true,
         .names = {"abc.txt"},
         .expected = {"P_abc.txt"}},
        {.label = "the end of the stem",
         .find = "$",
         .with = "_E",
         .regex = true,
         .names = {"abc.txt"},
         .expected = {"abc_E.txt"}},
        // Unicode classes and case.
        {.label = "\\d takes a fullwidth digit",
         .find = "\\d",
         .with = "#",
         .regex = true,
         .names = {"第３章.txt"},
         .expected = {"第#章.txt"}},
        {.label = "\\w takes Chinese",
         .find = "\\w+",
         .with = "[$0]",
         .regex = true,
         .names = {"照片_01 海.txt"},
         .expected = {"[照片_01] [海].txt"}},
        {.label = "a lookbehind of two lengths",
         .find = "(?<=a|bc)x",
         .with = "Y",
         .regex = true,
         .names = {"axbcxcx.txt"},
         .expected = {"aYbcYcx.txt"}},
        {.label = "ignore case: sigma in all its forms",
         .find = "σ",
         .with = "x",
         .names = {"ΣΑΣ ς.txt"},
         .expected = {"xΑx x.txt"},
         .ignore_case = true},
        {.label = "ignore case: fullwidth and umlaut",
         .find = "ａä",
         .with = "-",
         .names = {"ＡÄ1.txt"},
         .expected = {"-1.txt"},
         .ignore_case = true},
        {.label = "a lone surrogate is passed over, never matched",
         .find = "\\w",
         .with = "\\U$0",
         .regex = true,
         .names = {"a" LONE_HIGH "b.txt"},
         .expected = {"A" LONE_HIGH "B.txt"}},
        // Scopes.
        {.label = "the whole name",
         .find = "\\.",
         .with = "_",
         .regex = true,
         .scope = Scope::name,
         .names = {"a.b.c"},
         .expected = {"a_b_c"}},
        {.label = "the stem of .bashrc is empty, its extension bashrc",
         .find = "bash",
         .with = "z",
         .scope = Scope::extension,
         .names = {".bashrc", "a.bash.txt"},
         .expected = {".zrc", "a.bash.txt"}},
        {.label = "a name without a full stop has no extension and takes no number",
         .find = "",
         .with = "{n}",
         .scope = Scope::extension,
         .names = {"readme", "a.txt"},
         .expected = {"readme", "a.1t1x1t1"}},
        {.label = "the stem never touches the extension",
         .find = "\\d+",
         .with = "N",
         .regex = true,
         .names = {"clip01.mp4"},
         .expected = {"clipN.mp4"}},
        // Refusals.
        {.label = "a name Windows forbids: a colon, a control character",
         .find = "a",
         .with = ":",
         .names = {"xa.txt"},
         .expected = {"!bad-name"}},
        {.label = "a device name, whatever the case and extension",
         .find = "x",
         .names = {"conx.tar.gz", "LPT9x", "COM0x.txt", "nulx .txt"},
         .expected = {"!bad-name", "!bad-name", "COM0.txt", "!bad-name"}},
        {.label = "an empty name, . and ..",
         .find = ".+",
         .regex = true,
         .scope = Scope::name,
         .names = {"abc"},
         .expected = {"!bad-name"}},
        {.label = "a name ending in a full stop or a space",
         .find = "txt",
         .with = "",
         .scope = Scope::name,
         .names = {"a.txt", "b txt"},
         .expected = {"!bad-name", "!bad-name"}},
        {.label = "the pattern's limits",
         .find = "(a+)+$",
         .with = "x",
         .regex = true,
         .names = {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab.txt", "aa.txt"},
         .expected = {"!pattern-limit", "x.txt"}},
        {.label = "default mode: a result the code page cannot hold",
         .find = "a",
         .with = "ñ",
         .names = {"a.txt", "海a.txt"},
         .expected = {"!not-exact", "!not-exact"},
         .mode = TextWalk::code_page},
        {.label = "default mode: Chinese matched as characters",
         .find = "\\w+",
         .with = "($0)",
         .regex = true,
         .names = {"旅行照片 12.jpg"},
         .expected = {"(旅行照片) (12).jpg"},
         .mode = TextWalk::code_page},
    };
    for (const Case& c : cases) {
        // The trace attaches the row's label to any failure inside apply as well as to the
        // comparison below.
        SCOPED_TRACE(c.label);
        // The expected pointers become strings so the vectors compare by content, not by address.
        std::vector<std::string> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(apply(c), expected);
    }
}

// Names a file may not have, and names it may.
TEST(ReplaceRule, GoodNames) {
    // A name as is_good_name receives it, in UTF-16, and whether it should pass.
    struct Row {
        const char16_t* name;
        bool good;
    } rows[] = {
        {u"a.txt", true},
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"a:b", false},
        {u"a\\b", false},
        {u"a/b", false},
        {u"a*b", false},
        {u"a?b", false},
        {u"a\"b", false},
        {u"a<b", false},
        {u"a>b", false},
        {u"a|b", false},
        {u"a\tb", false},
        {u"a.", false},
        {u"a ", false},
        {u"CON", false},
        {u"con.txt", false},
        {u"Nul.tar.gz", false},
        {u"AUX", false},
        {u"PRN.x", false},
        {u"COM1", false},
        {u"lpt9.log", false},
        {u"COM0", true},
        {u"CONSOLE", true},
        {u"LPT10", true},
        {u"con .txt", false},
        {u".bashrc", true},
        {u"COM\u00B9.txt", false},
        {u"lpt\u00B3", false},
        {u"COM\u2074", true},
        {u"照片.jpg", true},
        {u" a", true},
    };
    // The rows hold that device names fail whatever the case or extension, also with a space
    // before the extension and with superscript ¹ or ³ as the digit, while COM0, LPT10, CONSOLE
    // and superscript ⁴ pass; a trailing full stop or space fails, a leading space does not.
    for (const Row& row : rows) {
        // The name is turned into WTF-8 for the trace so a failing row can be read.
        SCOPED_TRACE(wtf8_of(row.name));
        EXPECT_EQ(is_good_name(row.name), row.good);
    }
}

// A name that does not lead back to its file is not searched and takes no
// number; nor does a file whose search reached the limits.
TEST(ReplaceRule, NoNumberForAFileNotSearched) {
    MemoryFileSystem fs(TextWalk::code_page);
    PatternError error;
    // The options are {regex, ignore_case, first}, as apply passes them; x matches plainly, while
    // the other branch backtracks on many a's.
    std::unique_ptr<Pattern> pattern = compile_pattern(u"(a+)+$|x", {true, false, false}, error);
    ASSERT_TRUE(pattern) << error.message;
    ReplaceRule rule;
    TemplateError template_error;
    // The template is only the number, so each match is replaced by the file's number.
    ASSERT_TRUE(parse_template(u"{n}", true, rule.replacement, template_error));
    rule.pattern = pattern.get();
    Replacer replacer(rule, fs);
    DirectoryEntry not_exact, limit, plain;
    not_exact.name = "x?.txt";
    // exact set to false marks a name whose text does not lead back to its file, which the
    // Replacer refuses without searching it.
    not_exact.exact = false;
    // Forty a's and a b reach the pattern's limits rather than simply failing to match.
    limit.name = std::string(40, 'a') + "b.txt";
    plain.name = "x.txt";
    Text to;
    EXPECT_EQ(replacer.next("D:\\", not_exact, to), RenameOutcome::not_exact);
    // A refused entry still gets a new path: its old one, unchanged.
    EXPECT_EQ(to, "D:\\x?.txt");
    EXPECT_EQ(replacer.next("D:\\", limit, to), RenameOutcome::pattern_limit);
    // No Objection, and x.txt becomes 1.txt: the number 1 shows that neither refused entry before
    // it used one up.
    EXPECT_EQ(replacer.next("D:\\", plain, to), std::nullopt);
    EXPECT_EQ(to, "D:\\1.txt");
}

}  // namespace
}  // namespace velmora
