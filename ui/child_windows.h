#pragma once
// The two window classes that paint themselves: the labels and the banner;
// and how every window class of the program is registered.
#include <windows.h>

namespace velmora {

inline constexpr char kLabelClass[] = "VelmoraLabel";
inline constexpr char kBannerClass[] = "VelmoraBanner";

// Sent by the banner to its parent when the left button is pressed on it:
// wParam the modifier keys (1 Ctrl, 2 Shift, 4 Alt), lParam the position as
// in WM_LBUTTONDOWN.
inline constexpr UINT kBannerPressed = WM_APP + 1;

// What sets one of the program's window classes apart; the rest stays zero.
struct WindowClass {
    const char* name = nullptr;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    int extra_bytes = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

// A class that already exists counts as registered: classes live as long as
// the process, so a window built again finds them there.
bool register_window_class(HINSTANCE instance, const WindowClass& window_class);

// Registers both classes once per process; false when that fails.
bool register_child_classes(HINSTANCE instance);

}  // namespace velmora
