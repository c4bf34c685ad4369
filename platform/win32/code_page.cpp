#include "platform/win32/code_page.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace velmora {

std::size_t last_separator(const std::string& path, const char* separators) {
    // In ASCII every byte is a character of its own (and asking the code
    // page about each byte costs more than the rest of a path's key).
    if (is_ascii(path)) return path.find_last_of(separators);
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (std::strchr(separators, path[i]) != nullptr) {
            last = i;
        }
    }
    return last;
}

std::string file_name_of(const std::string& path) {
    std::size_t last = last_separator(path, "\\/:");
    return last == std::string::npos ? path : path.substr(last + 1);
}

bool ends_in_dot_or_space(const std::string& name) {
    return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

bool is_ascii(const std::string& text) {
    // Eight bytes at a time: every path of a run passes through here.
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ull) == 0;
}

std::wstring full_path(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    return full;
}

bool widen_exactly_by_system(const std::string& ansi, std::wstring& wide) {
    wide.clear();
    if (is_ascii(ansi)) {
        wide.assign(ansi.begin(), ansi.end());
        return true;
    }
    int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(),
                                   static_cast<int>(ansi.size()), nullptr, 0);
    if (size <= 0) return false;
    wide.resize(static_cast<std::size_t>(size));
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), static_cast<int>(ansi.size()),
                        wide.data(), size);
    // A code page may take bytes it has no character for (a lone lead byte
    // at the end, say) without an error: the way back must give them again.
    std::string back;
    return narrow_exactly_by_system(wide.data(), wide.size(), back) && back == ansi;
}

bool narrow_for_showing(const wchar_t* wide, std::size_t count, std::string& ansi) {
    if (narrow_exactly(wide, count, ansi)) return true;
    // Character by character, a surrogate pair counting as one.
    ansi.clear();
    std::string part;
    for (std::size_t i = 0; i < count;) {
        std::size_t size = (IS_HIGH_SURROGATE(wide[i]) && i + 1 < count) ? 2 : 1;
        ansi += narrow_exactly(wide + i, size, part) ? part : std::string("?");
        i += size;
    }
    return false;
}

bool narrow_exactly_by_system(const wchar_t* wide, std::size_t count, std::string& ansi) {
    ansi.clear();
    if (std::all_of(wide, wide + count, [](wchar_t c) { return c < 0x80; })) {
        ansi.assign(wide, wide + count);
        return true;
    }
    int length = static_cast<int>(count);
    BOOL used_default = FALSE;
    int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr,
                                   &used_default);
    if (size <= 0) return false;
    ansi.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, ansi.data(), size, nullptr,
                        &used_default);
    if (used_default) return false;
    // WideCharToMultiByte reports no default for some best-fit mappings, so
    // the round trip is the real test.
    int back = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
    if (back != length) return false;
    std::wstring round(static_cast<std::size_t>(back), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, round.data(), back);
    return std::wmemcmp(round.data(), wide, count) == 0;
}

namespace {

// What the system's exact conversions give, character by character, kept
// once known: a run converts every non-ASCII name several times (its sort
// key, its rule, its keys, its JSON line), and each conversion by the
// system converts and converts back (a few microseconds under Wine). In a
// code page of at most two bytes a character, each character converts on
// its own, so the answer for a character is the answer for it in any text.
// Entries: 0 not yet asked, 1 no exact form, else 2 + the answer. Two
// threads may ask at once: they compute the same value.
class KnownCharacters {
public:
    KnownCharacters() {
        CPINFO info{};
        usable_ = GetCPInfo(CP_ACP, &info) && info.MaxCharSize <= 2;
        for (int b = 0; b < 256; ++b) lead_[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != 0;
    }
    bool usable() const { return usable_; }

    // The UTF-16 unit of the character of one or two bytes at ansi[at],
    // advancing at past it; false when it has no exact form.
    bool widen(const std::string& ansi, std::size_t& at, wchar_t& unit) {
        auto first = static_cast<unsigned char>(ansi[at]);
        std::size_t size = lead_[first] ? 2 : 1;
        if (at + size > ansi.size()) return false;  // a lead byte alone at the end
        std::uint32_t index =
            size == 1 ? first : 256u + (first << 8 | static_cast<unsigned char>(ansi[at + 1]));
        std::uint32_t known = widened_[index].load(std::memory_order_relaxed);
        if (known == 0) {
            std::wstring wide;
            bool exact = widen_exactly_by_system(ansi.substr(at, size), wide) && wide.size() == 1;
            known = exact ? 2u + wide[0] : 1u;
            widened_[index].store(known, std::memory_order_relaxed);
        }
        if (known == 1) return false;
        unit = static_cast<wchar_t>(known - 2);
        at += size;
        return true;
    }

    // The bytes of one UTF-16 unit (not a surrogate), added to ansi; false
    // when it has no exact form.
    bool narrow(wchar_t unit, std::string& ansi) {
        std::uint32_t known =
            narrowed_[static_cast<std::uint16_t>(unit)].load(std::memory_order_relaxed);
        if (known == 0) {
            std::string bytes;
            bool exact =
                narrow_exactly_by_system(&unit, 1, bytes) && !bytes.empty() && bytes.size() <= 2;
            known = exact ? 2u + (static_cast<std::uint32_t>(bytes.size()) << 16 |
                                  static_cast<unsigned char>(bytes[0]) << 8 |
                                  (bytes.size() == 2 ? static_cast<unsigned char>(bytes[1]) : 0u))
                          : 1u;
            narrowed_[static_cast<std::uint16_t>(unit)].store(known, std::memory_order_relaxed);
        }
        if (known == 1) return false;
        known -= 2;
        ansi += static_cast<char>((known >> 8) & 0xFF);
        if ((known >> 16) == 2) ansi += static_cast<char>(known & 0xFF);
        return true;
    }

private:
    bool usable_ = false;
    bool lead_[256];
    std::atomic<std::uint32_t> widened_[256 + 65536] = {};
    std::atomic<std::uint32_t> narrowed_[65536] = {};
};

KnownCharacters& known_characters() {
    static KnownCharacters* known = new KnownCharacters();  // lives as long as the process
    return *known;
}

}  // namespace

bool widen_exactly(const std::string& ansi, std::wstring& wide) {
    wide.clear();
    if (is_ascii(ansi)) {
        wide.assign(ansi.begin(), ansi.end());
        return true;
    }
    KnownCharacters& known = known_characters();
    if (!known.usable()) return widen_exactly_by_system(ansi, wide);
    wide.reserve(ansi.size());
    for (std::size_t at = 0; at < ansi.size();) {
        auto byte = static_cast<unsigned char>(ansi[at]);
        if (byte < 0x80) {
            wide += static_cast<wchar_t>(byte);
            ++at;
            continue;
        }
        wchar_t unit;
        if (!known.widen(ansi, at, unit)) return false;
        wide += unit;
    }
    return true;
}

bool narrow_exactly(const wchar_t* wide, std::size_t count, std::string& ansi) {
    ansi.clear();
    KnownCharacters& known = known_characters();
    if (!known.usable()) return narrow_exactly_by_system(wide, count, ansi);
    ansi.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        wchar_t unit = wide[i];
        if (unit < 0x80) {
            ansi += static_cast<char>(unit);
            continue;
        }
        // No code page of two bytes a character holds a character beyond
        // the first 65,536; a lone surrogate is no character at all.
        if (unit >= 0xD800 && unit <= 0xDFFF) return false;
        if (!known.narrow(unit, ansi)) return false;
    }
    return true;
}

std::string utf8_of(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int length = static_cast<int>(wide.size());
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    }
    return utf8;
}

std::wstring wide_of(const std::string& text, unsigned code_page) {
    if (text.empty()) return std::wstring();
    int length = static_cast<int>(text.size());
    int size = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::wstring wide_of_utf8(const std::string& utf8) {
    return wide_of(utf8, CP_UTF8);
}

std::wstring wide_for_showing(const std::string& ansi) {
    std::wstring wide;
    if (widen_exactly(ansi, wide)) return wide;
    wide.clear();
    std::wstring one;
    for (std::size_t i = 0; i < ansi.size();) {
        std::size_t size =
            IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
        if (widen_exactly(ansi.substr(i, size), one)) {
            wide += one;
            i += size;
        } else {
            wide += L'\xFFFD';
            ++i;
        }
    }
    return wide;
}

}  // namespace velmora
