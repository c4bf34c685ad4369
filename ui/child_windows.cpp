/*
 * Registers and runs the two child window classes that paint themselves, the labels and the
 * banner, along with the helper that registers any of the program's window classes. Both classes
 * keep their font handle in the first window extra slot. The banner also keeps a heap-allocated
 * picture in the second slot, created in WM_CREATE from the module's resources and deleted in
 * WM_NCDESTROY. Each class swallows WM_ERASEBKGND and fills its whole client area with the
 * button-face colour in WM_PAINT. A left-button press on the banner is sent synchronously to the
 * parent as kBannerPressed before the default handling runs.
 */
#include "ui/child_windows.h"

#include <memory>
#include <string>

#include "resources/resource.h"
#include "ui/banner_image.h"
#include "ui/win32_control_operations.h"

namespace velmora {
namespace {

// Window extra bytes of both classes.
constexpr int kFontSlot = 0;
// Second slot, after the font handle; only the banner's class reserves room for it.
constexpr int kImageSlot = sizeof(LONG_PTR);  // banner only

// The handle is stored, never owned: nothing here deletes it.
HFONT font_of(HWND hwnd) {
    return reinterpret_cast<HFONT>(GetWindowLongPtrA(hwnd, kFontSlot));
}

// Stores the font from WM_SETFONT; the low word of lParam is the redraw flag, honoured by
// invalidating the whole control.
LRESULT set_font(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    SetWindowLongPtrA(hwnd, kFontSlot, static_cast<LONG_PTR>(wparam));
    if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Fills the whole client area itself, since WM_ERASEBKGND does nothing, then draws the caption in
// black over it as one line, vertically centred.
void paint_label(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT rect;
    GetClientRect(hwnd, &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    std::string caption = window_text(hwnd);
    if (!caption.empty()) {
        HFONT font = font_of(hwnd);
        // With no font set, the DC's own font draws the text and nothing needs restoring.
        HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        // No DT_NOPREFIX: an "&" marks a letter, as on any label.
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &rect,
                  DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
        if (old_font) SelectObject(dc, old_font);
    }
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK label_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT fills the whole rectangle
        case WM_PAINT:
            paint_label(hwnd);
            return 0;
        case WM_SETFONT:
            return set_font(hwnd, wparam, lparam);
        case WM_GETFONT:
            return GetWindowLongPtrA(hwnd, kFontSlot);
        // DefWindowProcA stores the new text but does not repaint this class, so the label is
        // invalidated to show the change.
        case WM_SETTEXT: {
            LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return result;
        }
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Null when the banner has no picture: the extra bytes start at zero and stay so if loading
// failed.
BannerImage* image_of(HWND hwnd) {
    return reinterpret_cast<BannerImage*>(GetWindowLongPtrA(hwnd, kImageSlot));
}

void paint_banner(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT rect;
    GetClientRect(hwnd, &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    // With no picture the banner shows only the button-face colour.
    if (const BannerImage* image = image_of(hwnd)) {
        // At its natural size from the top-left corner; the client area cuts
        // off what does not fit (the picture is one column wider).
        BITMAPINFO info = image->bitmap_info();
        SetDIBitsToDevice(
            dc, 0, 0, static_cast<DWORD>(image->width), static_cast<DWORD>(image->height), 0, 0, 0,
            static_cast<UINT>(image->height), image->pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &paint);
}

// Ctrl and Shift come from the mouse message's own key flags, Alt from the key state; Ctrl with
// Shift gives 3, all three give 7.
int modifier_keys(WPARAM wparam) {
    int keys = 0;
    if (wparam & MK_CONTROL) keys |= 1;
    if (wparam & MK_SHIFT) keys |= 2;
    if (GetKeyState(VK_MENU) < 0) keys |= 4;
    return keys;
}

LRESULT CALLBACK banner_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
            // The loaded image is moved into a heap object that the window owns; if loading fails
            // the slot stays zero.
            if (auto image = load_banner(create->hInstance)) {
                SetWindowLongPtrA(hwnd, kImageSlot,
                                  reinterpret_cast<LONG_PTR>(new BannerImage(std::move(*image))));
            }
            return 0;
        }
        // WM_NCDESTROY is the last message a window receives, so the picture is freed once; the
        // slot is zeroed so that image_of cannot return the freed pointer.
        case WM_NCDESTROY:
            delete image_of(hwnd);
            SetWindowLongPtrA(hwnd, kImageSlot, 0);
            break;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            paint_banner(hwnd);
            return 0;
        case WM_SETFONT:
            return set_font(hwnd, wparam, lparam);
        case WM_GETFONT:
            return GetWindowLongPtrA(hwnd, kFontSlot);
        case WM_LBUTTONDOWN:
            // Only a press: the second press of a double click comes as
            // WM_LBUTTONDBLCLK (the class asks for double clicks) and opens
            // nothing. The press then goes on as if nobody had looked at it.
            SendMessageA(GetParent(hwnd), kBannerPressed,
                         static_cast<WPARAM>(modifier_keys(wparam)), lparam);
            break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

// Fields the WindowClass leaves unset stay zero here, so the child classes get no background brush
// and rely on their own painting.
bool register_window_class(HINSTANCE instance, const WindowClass& window_class) {
    WNDCLASSEXA registered{};
    registered.cbSize = sizeof(registered);
    registered.style = window_class.style;
    registered.lpfnWndProc = window_class.procedure;
    registered.cbWndExtra = window_class.extra_bytes;
    registered.hInstance = instance;
    registered.hIcon = window_class.icon;
    registered.hCursor = window_class.cursor;
    registered.hbrBackground = window_class.background;
    registered.lpszClassName = window_class.name;
    // GetLastError is consulted only after RegisterClassExA has failed, so an existing class is
    // told apart from a real failure.
    return RegisterClassExA(&registered) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool register_child_classes(HINSTANCE instance) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // The pointing hand is the program's own, not the system's.
    HCURSOR hand = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_HAND_POINTER));
    // Without the resource the banner falls back to the arrow rather than having no cursor.
    if (hand == nullptr) hand = arrow;
    // The label needs one slot, the font; the banner needs two, font then picture, matching
    // kFontSlot and kImageSlot. The && stops at the first failure, so the banner class is not
    // registered when the label class fails.
    return register_window_class(instance, {.name = kLabelClass,
                                            .procedure = label_procedure,
                                            .style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                            .extra_bytes = sizeof(LONG_PTR),
                                            .cursor = arrow}) &&
           register_window_class(instance, {.name = kBannerClass,
                                            .procedure = banner_procedure,
                                            .style = CS_DBLCLKS,
                                            .extra_bytes = 2 * sizeof(LONG_PTR),
                                            .cursor = hand});
}

}  // namespace velmora
