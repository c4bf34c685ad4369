#pragma once
// A small seeded generator of names that code page 936 holds exactly, for
// tests that compare the program's two modes on the same tree. Its seed is
// printed with every failure (SCOPED_TRACE by the caller) so that a failing
// tree can be made again.
#include <cstdint>
#include <random>
#include <string>

namespace velmora::test_support {

class CodePageNames {
public:
    explicit CodePageNames(std::uint32_t seed) : random_(seed) {}

    // A name of 1 to max_units characters: never ".", "..", a name ending in
    // a dot or a space, or a name holding a character no Windows file name
    // holds; none of its characters is a one-byte character at 0x80 or above
    // in code page 936 (there is one: the euro sign, 0x80).
    std::wstring name(int max_units) {
        std::uniform_int_distribution<int> length(1, max_units);
        std::wstring result;
        for (int n = length(random_); static_cast<int>(result.size()) < n;) result += character();
        while (result.back() == L'.' || result.back() == L' ') result.back() = L'x';
        return result;
    }

    // The same for a folder: never ending in 乗, whose second byte 0x5C the
    // default mode's walk takes for the folder's closing backslash (it then
    // searches the parent for names beginning with the folder's), as the
    // window does; --unicode enters it.
    std::wstring folder_name(int max_units) {
        std::wstring result = name(max_units);
        if (result.back() == L'\u4e57') result.back() = L'x';
        return result;
    }

    // A short text for a tag or a filter: often a single character that the
    // names hold, so that the filter finds something.
    std::wstring text(int max_units) {
        std::uniform_int_distribution<int> length(0, max_units);
        std::wstring result;
        for (int n = length(random_); static_cast<int>(result.size()) < n;) result += character();
        return result;
    }

private:
    wchar_t character() {
        // Full stops and backslash-trail characters are frequent on purpose:
        // they decide where the rules insert. 乗 (81 5C) and 丂 (81 40) have
        // second bytes that are ASCII characters in the code page.
        static const std::wstring kAlphabet =
            L"abcxyzABC0129-_ ....\u4e2d\u6587\u4e57\u4e02\u03b1\u0391\u0436\uff21\u3042";
        std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
        return kAlphabet[pick(random_)];
    }

    std::mt19937 random_;
};

}  // namespace velmora::test_support
