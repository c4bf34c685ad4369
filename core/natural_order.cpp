#include "core/natural_order.h"

#include <cstddef>

namespace velmora {
namespace {

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Only A-Z: folding more would make the order depend on a case table, and
// it is meant to be the same everywhere.
char16_t folded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

int sign_of(int difference) {
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// The digit runs beginning at i and j, by value. Both ends are returned
// through i and j. Compared by their digits, not converted: a run can be
// longer than any integer (a date and time, a hash).
int compare_runs(std::u16string_view a, std::size_t& i, std::u16string_view b, std::size_t& j) {
    std::size_t a_end = i, b_end = j;
    while (a_end < a.size() && is_digit(a[a_end])) ++a_end;
    while (b_end < b.size() && is_digit(b[b_end])) ++b_end;
    std::size_t a_first = i, b_first = j;
    while (a_first < a_end && a[a_first] == u'0') ++a_first;
    while (b_first < b_end && b[b_first] == u'0') ++b_first;
    i = a_end;
    j = b_end;
    // Without leading zeros, the longer run is the larger value.
    if (a_end - a_first != b_end - b_first) return a_end - a_first < b_end - b_first ? -1 : 1;
    for (; a_first < a_end; ++a_first, ++b_first)
        if (a[a_first] != b[b_first]) return a[a_first] < b[b_first] ? -1 : 1;
    return 0;
}

}  // namespace

int compare_natural(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            if (int order = compare_runs(a, i, b, j)) return order;
            continue;
        }
        // A digit run against any other unit: its first digit is enough, since
        // every other unit is below '0' or above '9' (folded letters too).
        char16_t x = folded(a[i]), y = folded(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Equal but for case and leading zeros: the units decide, so that only the
    // very same name compares equal and a sort gives one order whatever the
    // order it started from.
    return sign_of(a.compare(b));
}

}  // namespace velmora
