#pragma once
// The order a person expects of the names in one folder: img2 before img10.
// Defined here, on UTF-16 units, so that it is the same under Wine and on
// Windows (the system's own logical comparison differs between them, and is
// not a total order).
#include <string_view>

namespace velmora {

// Negative, zero or positive as name a sorts before, with, or after b.
// Walking both names from the start: a run of the digits 0-9 in both
// compares by its value, at any length (no overflow: "20240101123456" and
// "9" compare by their digits); every other unit compares by its value with
// the ASCII letters A-Z taken as a-z; a digit run against any other unit
// compares as its first digit. A name that ends first sorts first. Names
// equal so far (img01 and img1, Img and img) are ordered by their UTF-16
// units, so zero means the very same units: a total order.
//   compare_natural(u"img2", u"img10") < 0
//   compare_natural(u"a01", u"a1") < 0        (equal values; '0' < '1')
//   compare_natural(u"B", u"a") > 0
int compare_natural(std::u16string_view a, std::u16string_view b);

}  // namespace velmora
