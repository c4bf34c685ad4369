#pragma once
// WTF-8: UTF-8 that also holds an unpaired surrogate, in the three-byte form
// UTF-8 would give it (ED A0 80 to ED BF BF). A Windows name is a string of
// UTF-16 units, not always valid UTF-16; WTF-8 holds every such string
// exactly, and is UTF-8 for every one that is valid.
//
// In canonical WTF-8 (the only kind these functions give or take) a high
// surrogate is never followed by a low one: that pair is one character and
// has the four-byte form. So equal texts are equal bytes, and a byte walk is
// a walk over code points: no byte below 0x80 stands inside a character, and
// a sought text can match only where a character begins.
//
// Plain code on char16_t: no system call, so the host's tests and the fuzz
// target reach every line.
#include <string>
#include <string_view>

namespace velmora {

// UTF-16 units to canonical WTF-8, exactly; appended to out.
void append_wtf8(std::string& out, std::u16string_view units);
std::string wtf8_of(std::u16string_view units);

// Canonical WTF-8 back to UTF-16 units, appended to out; false (out then
// holds an unspecified prefix) when the bytes are not canonical WTF-8:
// malformed or overlong sequences, code points past U+10FFFF, or a high
// surrogate's form followed by a low one's.
bool append_utf16(std::u16string& out, std::string_view wtf8);

// Whether the bytes are canonical WTF-8.
bool is_wtf8(std::string_view text);

// Joins each high surrogate's form that stands right before a low one's into
// the pair's four-byte form. Texts joined end to end (a tag put before a
// name) are each canonical, but the join need not be.
void make_canonical(std::string& text);

// Whether valid WTF-8 is also UTF-8: it holds no surrogate.
bool is_utf8(std::string_view wtf8);

// Valid WTF-8 as UTF-8 for showing: each surrogate's form becomes U+FFFD.
std::string utf8_for_showing(std::string_view wtf8);

}  // namespace velmora
