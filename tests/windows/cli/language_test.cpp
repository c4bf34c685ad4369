// velmora-cli's words in the user's language, as a process: Chinese where
// the display language is Chinese, English everywhere else, --lang and
// VELMORA_LANG over both; what scripts read never changes with it.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "platform/win32/code_page.h"
#include "temp_tree.h"

namespace velmora::test_support {
namespace {

// VELMORA_LANG for the processes started meanwhile.
class LanguageVariable {
public:
    explicit LanguageVariable(const wchar_t* value) {
        SetEnvironmentVariableW(L"VELMORA_LANG", value);
    }
    ~LanguageVariable() { SetEnvironmentVariableW(L"VELMORA_LANG", nullptr); }
    LanguageVariable(const LanguageVariable&) = delete;
    LanguageVariable& operator=(const LanguageVariable&) = delete;
};

// A folder with one file whose new name is taken, and one that is free.
void fill(TempTree& tree) {
    tree.file(L"a.txt", "a");
    tree.file(L"b.txt", "b");
    tree.folder(L"bT.txt");
}

std::vector<std::wstring> with(std::vector<std::wstring> arguments,
                               const std::vector<std::wstring>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

const std::string kEnglishSummary =
    "preview: 2 file(s), 1 can be renamed, 1 would fail. Nothing was changed; add --apply to do "
    "it.";
const std::string kChineseSummary =
    "预览：共 2 个文件，1 个可以更名，1 个会失败。未改动任何文件；加 --apply 执行。";

// The summary, a refusal's reason and a bad usage line, in each language
// however it is chosen.
TEST(CliLanguage, EachLanguageHoweverItIsChosen) {
    VELMORA_NOT_ON_THE_SHARE("the words do not depend on the disk");
    TempTree tree;
    fill(tree);
    const std::vector<std::wstring> preview = {L"suffix", tree.root(), L"--tag", L"T"};
    const std::vector<std::wstring> no_tag = {L"suffix", tree.root()};
    struct Case {
        const char* label;
        std::vector<std::wstring> more;
        const wchar_t* variable;  // VELMORA_LANG, or nothing
        bool english;
    } cases[] = {
        {"--lang en", {L"--lang", L"en"}, nullptr, true},
        {"--lang zh", {L"--lang", L"zh"}, nullptr, false},
        {"VELMORA_LANG=en", {}, L"en", true},
        {"VELMORA_LANG=zh", {}, L"zh", false},
        {"--lang over VELMORA_LANG", {L"--lang", L"en"}, L"zh", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::optional<LanguageVariable> variable;
        if (c.variable) variable.emplace(c.variable);
        CliResult shown = run_cli(with(preview, c.more));
        EXPECT_EQ(shown.status, 1u) << shown.err;
        std::vector<std::string> lines = lines_of(shown.out);
        ASSERT_EQ(lines.size(), 3u) << shown.out;
        EXPECT_EQ(lines[2], c.english ? kEnglishSummary : kChineseSummary);
        const std::string reason = c.english ? "(the new path is taken)" : "（新路径已被占用）";
        EXPECT_NE(shown.out.find(reason), std::string::npos) << shown.out;

        CliResult refused = run_cli(with(no_tag, c.more));
        EXPECT_EQ(refused.status, 2u);
        EXPECT_EQ(refused.err,
                  c.english ? "velmora-cli: no --tag given (for an empty tag write --tag \"\")\n"
                            : "velmora-cli: 缺少 --tag（空标签请写 --tag \"\"）\n");
    }
    EXPECT_TRUE(tree.exists(L"a.txt"));
    EXPECT_TRUE(tree.exists(L"b.txt"));
}

// Without --lang or VELMORA_LANG the display language decides: Chinese
// under Wine's zh_CN (code page 936), English under C.UTF-8 (code page
// 1252, an English display language).
TEST(CliLanguage, TheDefaultFollowsTheDisplayLanguage) {
    VELMORA_NOT_ON_THE_SHARE("the words do not depend on the disk");
    TempTree tree;
    fill(tree);
    CliResult shown = run_cli({L"suffix", tree.root(), L"--tag", L"T", L"--unicode"});
    std::vector<std::string> lines = lines_of(shown.out);
    ASSERT_EQ(lines.size(), 3u) << shown.out;
    bool english = PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_CHINESE;
    EXPECT_EQ(english, GetACP() == 1252);
    // With --unicode redirected output is UTF-8 whatever the code page.
    EXPECT_EQ(lines[2], english ? kEnglishSummary : utf8_of(wide_of(kChineseSummary, 936)));
}

// A language that is neither is told in English and in Chinese, and
// nothing is listed or renamed.
TEST(CliLanguage, AnUnknownLanguageIsToldInBoth) {
    VELMORA_NOT_ON_THE_SHARE("the words do not depend on the disk");
    TempTree tree;
    fill(tree);
    CliResult option =
        run_cli({L"suffix", tree.root(), L"--tag", L"T", L"--apply", L"--lang", L"fr"});
    EXPECT_EQ(option.status, 2u);
    EXPECT_TRUE(option.out.empty());
    EXPECT_EQ(option.err,
              "velmora-cli: unknown language (--lang takes zh or en): fr\n"
              "velmora-cli: 未知的语言（--lang 可以是 zh 或 en）：fr\n");
    LanguageVariable variable(L"de");
    CliResult environment = run_cli({L"scan", tree.root()});
    EXPECT_EQ(environment.status, 2u);
    EXPECT_TRUE(environment.out.empty());
    EXPECT_EQ(lines_of(environment.err).size(), 2u) << environment.err;
    EXPECT_NE(environment.err.find("VELMORA_LANG takes zh or en): de\n"), std::string::npos);
    EXPECT_TRUE(tree.exists(L"a.txt"));
}

// What scripts read is the same byte for byte in both languages.
TEST(CliLanguage, JsonIsTheSameInBothLanguages) {
    VELMORA_NOT_ON_THE_SHARE("the words do not depend on the disk");
    TempTree tree;
    fill(tree);
    const std::vector<std::wstring> preview = {L"suffix", tree.root(), L"--tag", L"T", L"--json"};
    CliResult chinese = run_cli(with(preview, {L"--lang", L"zh"}));
    CliResult english = run_cli(with(preview, {L"--lang", L"en"}));
    EXPECT_EQ(chinese.status, 1u);
    EXPECT_EQ(english.status, chinese.status);
    EXPECT_EQ(english.out, chinese.out);
    EXPECT_EQ(file_lines(english.out).size(), 2u);
}

}  // namespace
}  // namespace velmora::test_support
