#pragma once
// Code page 936 as the system converts it, for the in-memory tree's names:
// the table tests/fuzz/cp936.txt, which a test under Wine checks against
// MultiByteToWideChar. Exact both ways, or false, as the real file system's
// conversions are.
#include <string>
#include <string_view>

#include "core/text.h"

namespace velmora::test_support {

bool utf16_of_cp936(std::string_view text, std::u16string& units);
// The character of a lead byte 81..FE and a trail byte 40..FE but 7F; 0
// where the pair is none.
char16_t cp936_unit(unsigned char lead, unsigned char trail);
bool cp936_of_utf16(std::u16string_view units, std::string& text);

// For tests written in UTF-8: a text as the mode holds it (code page 936, or
// WTF-8 as it is), and back. A text the code page cannot hold is a mistake
// in the test: it stops there.
Text text_in_mode(const std::string& utf8, TextWalk mode);
std::string utf8_of_text(const Text& text, TextWalk mode);

}  // namespace velmora::test_support
