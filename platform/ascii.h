#pragma once
// ASCII case, as file systems compare ASCII names: the same for every user,
// whatever the locale (no Turkish dotless i).
namespace velmora {

// 'a' to 'z' in upper case; every other unit as it is. For a byte of a
// code-page text or a UTF-16 unit alike.
template <typename Unit>
constexpr Unit upper_ascii(Unit c) {
    return c >= 'a' && c <= 'z' ? static_cast<Unit>(c - 'a' + 'A') : c;
}

}  // namespace velmora
