#pragma once
// Every text velmora-cli writes for a person, in Chinese and in English: one
// key a text, one row a key with both languages side by side, so that a text
// missing in either language is a build error, never a blank. What scripts
// read (--json, reason codes, exit statuses, the journal) is the same in
// every language and never comes from here.
//
// The Chinese texts are the program's own bytes of code page 936; the English
// ones are ASCII, which every code page and UTF-8 hold alike. A text may hold
// placeholders %1 to %9, each replaced by an argument of format_message; both
// languages hold the same placeholders in the same order.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::cli {

enum class Language { chinese, english };

// The language a --lang value or VELMORA_LANG names ("zh" or "en"); nothing
// for any other text.
std::optional<Language> language_named(std::string_view name);

enum class Message {
    // Bad usage, each followed by the argument it names, if any.
    no_command,
    unknown_command,
    extra_argument,
    option_not_taken,
    option_twice,
    option_without_value,
    no_journal_given,
    no_folder_given,
    no_tag_given,
    journal_without_apply,
    no_find_given,
    empty_find,
    bad_scope,
    bad_sort,
    bad_number,
    // A pattern or a template refused, before anything is listed.
    pattern_refused,  // %1: where (from 1), %2: the engine's message
    template_dollar,  // %1: where (from 1), for each of these
    template_group_in_literal,
    template_backslash,
    template_number,
    template_group_missing,
    template_name_missing,
    template_not_text,
    unknown_language,
    unknown_language_in_environment,
    argument_not_exact,  // %1: the argument's number, from 1
    // Could not start or go on.
    command_line_unreadable,
    current_folder_not_exact,
    no_full_folder,
    journal_unreadable,
    not_a_journal,
    journal_damaged,  // %1: the last whole line
    journal_not_made,
    default_journal_not_made,
    journal_not_written,
    // The table.
    journal_is,
    folder_unreadable,
    label_renamed,
    label_moved,
    label_unchanged,
    label_failed,
    label_in_place,
    reason,  // %1: one of the reasons below
    reason_exists,
    reason_no_folder,
    reason_too_long,
    reason_too_long_unicode,
    reason_not_exact,
    reason_not_exact_unicode,
    reason_gone,
    reason_failed,
    reason_bad_name,
    reason_pattern_limit,
    summary_preview,       // %1 files, %2 can be renamed, %3 would fail
    summary_undo_preview,  // the same for an undo
    summary_run,           // %1 files, %2 renamed, %3 failed
    summary_undo,          // the same for an undo
    progress,              // %1 done
    progress_of,           // %1 done of %2
    usage,
    count  // not a message: how many there are
};

// The text of a key, in a language.
std::string_view message_text(Language language, Message key);

// The text with %1, %2 ... replaced by the arguments, in that order.
//   format_message(Language::english, Message::summary_run, {"4", "3", "1"})
//   == "4 file(s): 3 renamed, 1 failed."
std::string format_message(Language language, Message key,
                           std::initializer_list<std::string_view> arguments = {});

}  // namespace velmora::cli
