// Sizes for the DPI a window is shown at. Windows 10 1607 and later give it
// per window (the scale of the monitor the window is on); older systems have
// one DPI for the whole screen. The calls of the newer systems are looked up
// by name, so the program still starts on Windows 7.
#include "ui.h"

namespace {

template <typename F> F USER32_CALL(const char *name)
{
    return (F)(void *)GetProcAddress(GetModuleHandleA("user32.dll"), name);
}

UINT SCREEN_DPI()
{
    HDC dc = GetDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? (UINT)dpi : USER_DEFAULT_SCREEN_DPI;
}

// The icons of each window that has them from SET_WINDOW_ICONS, destroyed
// when they are replaced or the window goes.
struct WindowIcons {
    HWND wnd;
    HICON big, small;
};
std::vector<WindowIcons> g_windowIcons;

} // namespace

UINT WINDOW_DPI(HWND wnd)
{
    typedef UINT (WINAPI *GetDpiForWindowProc)(HWND);
    static GetDpiForWindowProc forWindow = USER32_CALL<GetDpiForWindowProc>("GetDpiForWindow");
    UINT dpi = forWindow && wnd ? forWindow(wnd) : 0;
    return dpi ? dpi : SCREEN_DPI();
}

int SCALED(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, (int)dpi, USER_DEFAULT_SCREEN_DPI); }

int METRIC_FOR_DPI(int index, UINT dpi)
{
    typedef int (WINAPI *MetricsForDpiProc)(int, UINT);
    static MetricsForDpiProc forDpi = USER32_CALL<MetricsForDpiProc>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), (int)dpi, (int)SCREEN_DPI());
}

BOOL ADJUST_WINDOW_RECT(RECT *r, DWORD style, DWORD exStyle, UINT dpi)
{
    typedef BOOL (WINAPI *AdjustForDpiProc)(RECT *, DWORD, BOOL, DWORD, UINT);
    static AdjustForDpiProc forDpi = USER32_CALL<AdjustForDpiProc>("AdjustWindowRectExForDpi");
    if (forDpi) return forDpi(r, style, FALSE, exStyle, dpi);
    return AdjustWindowRectEx(r, style, FALSE, exStyle);
}

void SCALE_FONT_TO_DPI(LOGFONTA &font, UINT dpi) { font.lfHeight = MulDiv(font.lfHeight, (int)dpi, (int)SCREEN_DPI()); }

void SET_WINDOW_ICONS(HWND wnd, HINSTANCE instance, const char *name, UINT dpi)
{
    int big = METRIC_FOR_DPI(SM_CXICON, dpi), small = METRIC_FOR_DPI(SM_CXSMICON, dpi);
    // The image of the group nearest the size, scaled to it where none is that size.
    HICON bigIcon = (HICON)LoadImageA(instance, name, IMAGE_ICON, big, big, 0);
    HICON smallIcon = (HICON)LoadImageA(instance, name, IMAGE_ICON, small, small, 0);
    SendMessageA(wnd, WM_SETICON, ICON_BIG, (LPARAM)bigIcon);
    SendMessageA(wnd, WM_SETICON, ICON_SMALL, (LPARAM)smallIcon);
    for (WindowIcons &w : g_windowIcons)
        if (w.wnd == wnd) {
            if (w.big) DestroyIcon(w.big);
            if (w.small) DestroyIcon(w.small);
            w.big = bigIcon;
            w.small = smallIcon;
            return;
        }
    g_windowIcons.push_back({wnd, bigIcon, smallIcon});
}

void DROP_WINDOW_ICONS(HWND wnd)
{
    for (size_t i = 0; i < g_windowIcons.size(); i++) {
        if (g_windowIcons[i].wnd != wnd) continue;
        SendMessageA(wnd, WM_SETICON, ICON_BIG, 0);
        SendMessageA(wnd, WM_SETICON, ICON_SMALL, 0);
        if (g_windowIcons[i].big) DestroyIcon(g_windowIcons[i].big);
        if (g_windowIcons[i].small) DestroyIcon(g_windowIcons[i].small);
        g_windowIcons.erase(g_windowIcons.begin() + (long)i);
        return;
    }
}
