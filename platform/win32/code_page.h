#pragma once
// Texts and paths in the system's ANSI code page, the one home for walking
// them and converting them. Conversions are exact or refused: a best-fit
// look-alike of a character can be a backslash, a quote or a dot, and would
// name another file.
//
// Two walks over two-byte characters exist on purpose. The text rules
// (core/text.cpp) use a fixed rule that does not ask the code page, so that
// a path's new name never depends on the machine. Everything here that finds
// a separator in a real path walks by the code page's own lead bytes
// (IsDBCSLeadByte), as the system does when it parses the path.
#include <cstddef>
#include <string>

namespace velmora {

// Where the last of the separator bytes stands in an ANSI path, or npos;
// found character by character in the ANSI code page, so that the second
// byte of a two-byte character (乗 is 81 5C in code page 936) is never taken
// for a backslash.
std::size_t last_separator(const std::string& path, const char* separators);

// The bare name at the end of a path (after its last \, / or :).
std::string file_name_of(const std::string& path);

// Path parsing strips a name's trailing dots and spaces.
bool ends_in_dot_or_space(const std::string& name);

// The UTF-16 form of an ANSI text; false when the bytes are not a valid
// string of the code page (the text rules can cut a two-byte character).
bool widen_exactly(const std::string& ansi, std::wstring& wide);

// The ANSI form of a UTF-16 text; false when a character has no exact form
// in the code page (its best-fit look-alike is never used).
bool narrow_exactly(const wchar_t* wide, std::size_t count, std::string& ansi);
inline bool narrow_exactly(const std::wstring& wide, std::string& ansi) {
    return narrow_exactly(wide.data(), wide.size(), ansi);
}

// The same two conversions as the system makes them, character by
// character (the ones above ask it once for each character and remember the
// answer): for the test that holds the two the same.
bool widen_exactly_by_system(const std::string& ansi, std::wstring& wide);
bool narrow_exactly_by_system(const wchar_t* wide, std::size_t count, std::string& ansi);

// The ANSI form of a UTF-16 text for showing it, as the window shows names:
// each character the code page cannot hold exactly (a surrogate pair counting
// as one) is '?', never its best-fit look-alike. Gives whether it was exact.
bool narrow_for_showing(const wchar_t* wide, std::size_t count, std::string& ansi);

// Whether every byte is ASCII, which every ANSI code page holds at its own
// value: such text converts without asking the system.
bool is_ascii(const std::string& text);

// The full form of a path as the system resolves it (against the current
// folder, repeated separators, "." and "..", a last name's trailing dots and
// spaces); empty when it cannot.
std::wstring full_path(const std::wstring& path);

// The UTF-16 form of an ANSI text that may not be a valid one, for showing
// it: character by character as the code page reads them, each byte that
// begins no character of it as U+FFFD. (widen_exactly refuses such a text.)
std::wstring wide_for_showing(const std::string& ansi);

// A text of a code page (CP_ACP, CP_UTF8 ...) as UTF-16 (held in wchar_t, as
// Windows has it), and UTF-16 as UTF-8. An invalid sequence becomes U+FFFD.
std::wstring wide_of(const std::string& text, unsigned code_page);
std::string utf8_of(const std::wstring& wide);
std::wstring wide_of_utf8(const std::string& utf8);

}  // namespace velmora
