#include "menu_support.h"

std::vector<MENU_SEEN> g_menus;
int g_menuPick = -1;

namespace {

HHOOK g_menuHook;

// The menu's own loop reads the answer's keys from the queue.
LRESULT CALLBACK MENU_WATCH(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *c = (const CWPSTRUCT *)lp;
    // F10 released with no popup menu open to take it (Shift+F10 where no
    // menu opens) puts the window in menu mode, which waits for a key.
    if (code == HC_ACTION && c->message == WM_ENTERMENULOOP && !c->wParam) PostMessageA(c->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    if (code == HC_ACTION && c->message == WM_INITMENUPOPUP) {
        HMENU m = (HMENU)c->wParam;
        MENU_SEEN seen;
        for (int i = 0; i < GetMenuItemCount(m); i++) {
            wchar_t text[256] = L"";
            GetMenuStringW(m, (UINT)i, text, 256, MF_BYPOSITION);
            seen.texts.push_back(text);
            seen.enabled.push_back(!(GetMenuState(m, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)));
        }
        g_menus.push_back(seen);
        for (int i = 0; i <= g_menuPick; i++) PostMessageA(c->hwnd, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(c->hwnd, WM_KEYDOWN, g_menuPick >= 0 ? VK_RETURN : VK_ESCAPE, 0);
    }
    return CallNextHookEx(g_menuHook, code, wp, lp);
}

} // namespace

void WATCH_MENUS()
{
    if (!g_menuHook) g_menuHook = SetWindowsHookExA(WH_CALLWNDPROC, MENU_WATCH, nullptr, GetCurrentThreadId());
}

void POST_MENU_REQUEST(OPENED_BY how)
{
    HWND list = g_hFileList;
    SetFocus(list);
    if (how == RIGHT_BUTTON) {
        RECT r = {};
        GetClientRect(list, &r);
        LPARAM at = MAKELPARAM(r.right / 2, r.bottom - 4);   // below the rows
        PostMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
        PostMessageA(list, WM_RBUTTONUP, 0, at);
    } else if (how == SHIFT_F10) {
        SET_SHIFT(true);
        PostMessageA(list, WM_SYSKEYDOWN, VK_F10, 1);
        PostMessageA(list, WM_SYSKEYUP, VK_F10, 1 | (1u << 30) | (1u << 31));
    } else {
        PostMessageA(list, WM_KEYDOWN, VK_APPS, 1);
        PostMessageA(list, WM_KEYUP, VK_APPS, 1 | (1u << 30) | (1u << 31));
    }
}

void OPEN_MENU(OPENED_BY how, int pick)
{
    g_menuPick = pick;
    POST_MENU_REQUEST(how);
    PUMP();
    SET_SHIFT(false);
    PUMP();
}
