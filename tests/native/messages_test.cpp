// The two message tables of velmora-cli: every key has a text in both
// languages, with the same placeholders in the same order, so that no
// message is ever blank or loses a number in one of them.
#include <gtest/gtest.h>

#include <string>

#include "cli/messages.h"

namespace velmora::cli {
namespace {

// The placeholders of a text in their order: "%2 of %1" gives "21".
std::string placeholders(std::string_view text) {
    std::string found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found += text[++i];
    }
    return found;
}

TEST(Messages, EveryKeyHasBothTextsWithTheSamePlaceholders) {
    for (int i = 0; i < static_cast<int>(Message::count); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        auto key = static_cast<Message>(i);
        std::string_view chinese = message_text(Language::chinese, key);
        std::string_view english = message_text(Language::english, key);
        EXPECT_FALSE(chinese.empty());
        EXPECT_FALSE(english.empty());
        EXPECT_NE(chinese, english) << "a text left untranslated";
        EXPECT_EQ(placeholders(chinese), placeholders(english));
        // English is ASCII: exact in every code page, redirected or not.
        for (char c : english) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    }
}

TEST(Messages, PlaceholdersAreFilledInTheirOrder) {
    struct Case {
        const char* label;
        Language language;
        Message key;
        std::string expected;
    } cases[] = {
        {"the run's summary", Language::english, Message::summary_run,
         "4 file(s): 3 renamed, 1 failed."},
        {"the preview's summary", Language::english, Message::summary_preview,
         "preview: 4 file(s), 3 can be renamed, 1 would fail. Nothing was changed; add --apply "
         "to do it."},
        {"the run's summary in Chinese", Language::chinese, Message::summary_run,
         "共 4 个文件：3 个已更名，1 个失败。"},
        {"a text without placeholders keeps its % signs", Language::english,
         Message::default_journal_not_made,
         "cannot make a journal in %LOCALAPPDATA%\\Velmora\\journals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(format_message(c.language, c.key, {"4", "3", "1"}), c.expected);
    }
}

TEST(Messages, OnlyTheTwoLanguagesAreNamed) {
    EXPECT_EQ(language_named("zh"), Language::chinese);
    EXPECT_EQ(language_named("en"), Language::english);
    for (const char* other : {"", "ZH", "zh-CN", "english", "fr", "en "}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(language_named(other), std::nullopt);
    }
}

}  // namespace
}  // namespace velmora::cli
