#pragma once
// Code page 936 as the system converts it, for the in-memory tree's names:
// the table tests/fuzz/cp936.txt, which a test under Wine checks against
// MultiByteToWideChar. Exact both ways, or false, as the real file system's
// conversions are.
#include <string>
#include <string_view>

namespace velmora::test_support {

bool utf16_of_cp936(std::string_view text, std::u16string& units);
bool cp936_of_utf16(std::u16string_view units, std::string& text);

}  // namespace velmora::test_support
