// The dialog builder: dialogs from an in-memory template with no items,
// controls created afterwards in dialog units, a modal loop that owns every
// window of the program, and per-control colours with shared brushes. A
// dialog moved to a monitor of another DPI is laid out again from the same
// dialog units, in its font made for that DPI.
#include "ui.h"
#include "winhelp_win.h"
#include <vector>

namespace {

struct DialogRecord {
    HWND dlg;
    DialogProc proc;
};

struct ColorRecord {
    HWND dlg;
    HWND control;
    COLORREF text, back;
};

struct BrushRecord {
    COLORREF color;
    HBRUSH brush;
    int users;
};

// Each dialog's size in dialog units and, once its DPI has changed, the font
// made for the new DPI (owned here) and that font's dialog base units.
struct LayoutRecord {
    HWND dlg;
    int width, height, points;
    HFONT font;
    int baseX, baseY;
};

struct PlaceRecord {
    HWND dlg, control;
    int x, y, width, height;
};

std::vector<DialogRecord> g_dialogs;
std::vector<LayoutRecord> g_layouts;
std::vector<PlaceRecord> g_places;
std::vector<ColorRecord> g_colors;
std::vector<BrushRecord> g_brushes;
HWND g_activeDialog;

DialogProc FIND_PROC(HWND dlg)
{
    for (const DialogRecord &r : g_dialogs)
        if (r.dlg == dlg) return r.proc;
    return nullptr;
}

HBRUSH TAKE_BRUSH(COLORREF color)
{
    for (BrushRecord &b : g_brushes)
        if (b.color == color) { b.users++; return b.brush; }
    HBRUSH brush = CreateSolidBrush(color);
    g_brushes.push_back({color, brush, 1});
    return brush;
}

void DROP_BRUSH(COLORREF color)
{
    for (size_t i = 0; i < g_brushes.size(); i++) {
        if (g_brushes[i].color != color) continue;
        if (--g_brushes[i].users == 0) {
            DeleteObject(g_brushes[i].brush);
            g_brushes.erase(g_brushes.begin() + i);
        }
        return;
    }
}

HBRUSH BRUSH_OF(COLORREF color)
{
    for (const BrushRecord &b : g_brushes)
        if (b.color == color) return b.brush;
    return nullptr;
}

// Colour records die with the dialog: its controls are all gone by then.
void FORGET_DIALOG(HWND dlg)
{
    for (size_t i = g_colors.size(); i-- > 0;)
        if (g_colors[i].dlg == dlg) {
            DROP_BRUSH(g_colors[i].back);
            g_colors.erase(g_colors.begin() + i);
        }
    for (size_t i = 0; i < g_dialogs.size(); i++)
        if (g_dialogs[i].dlg == dlg) { g_dialogs.erase(g_dialogs.begin() + i); break; }
    for (size_t i = g_places.size(); i-- > 0;)
        if (g_places[i].dlg == dlg) g_places.erase(g_places.begin() + i);
    for (size_t i = 0; i < g_layouts.size(); i++)
        if (g_layouts[i].dlg == dlg) {
            if (g_layouts[i].font) DeleteObject(g_layouts[i].font);
            g_layouts.erase(g_layouts.begin() + i);
            break;
        }
    if (g_activeDialog == dlg) g_activeDialog = nullptr;
}

LayoutRecord *LAYOUT_OF(HWND dlg)
{
    for (LayoutRecord &l : g_layouts)
        if (l.dlg == dlg) return &l;
    return nullptr;
}

// The dialog's font made for the new DPI, every control it placed moved to
// its dialog-unit rectangle in that font (controls with a font of their own
// keep it), and the dialog's client area made its dialog-unit size again, at
// the place Windows suggests.
void RESCALE_DIALOG(HWND dlg, UINT dpi, const RECT *suggested)
{
    LayoutRecord *layout = LAYOUT_OF(dlg);
    if (!layout || dpi == 0) return;
    HFONT before = DIALOG_FONT(dlg);
    LOGFONTA lf = {};
    if (!before || !GetObjectA(before, sizeof lf, &lf)) return;
    lf.lfHeight = -MulDiv(layout->points, (int)dpi, 72);
    HFONT font = CreateFontIndirectA(&lf);
    if (!font) return;
    HFONT owned = layout->font;
    layout->font = font;
    FONT_DIALOG_UNITS(font, layout->baseX, layout->baseY);
    for (const PlaceRecord &p : g_places) {
        if (p.dlg != dlg) continue;
        // The font first: a list box fits its height to whole lines of it.
        if ((HFONT)SendMessageA(p.control, WM_GETFONT, 0, 0) == before) SendMessageA(p.control, WM_SETFONT, (WPARAM)font, FALSE);
        RECT r = DIALOG_RECT(dlg, p.x, p.y, p.width, p.height);
        SetWindowPos(p.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client = DIALOG_RECT(dlg, 0, 0, layout->width, layout->height), outer = client;
    ADJUST_WINDOW_RECT(&outer, (DWORD)GetWindowLongPtrA(dlg, GWL_STYLE), (DWORD)GetWindowLongPtrA(dlg, GWL_EXSTYLE), dpi);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (suggested ? 0 : SWP_NOMOVE);
    int x = suggested ? suggested->left : 0, y = suggested ? suggested->top : 0;
    int w = outer.right - outer.left, h = outer.bottom - outer.top;
    SetWindowPos(dlg, nullptr, x, y, w, h, flags);
    // A frame drawn at another size than the DPI's metrics say (the title bar
    // of a system that keeps its own) is made up for, so the client area is
    // the dialog's size in its units.
    RECT got;
    GetClientRect(dlg, &got);
    if (got.right != client.right || got.bottom != client.bottom)
        SetWindowPos(dlg, nullptr, x, y, w + client.right - got.right, h + client.bottom - got.bottom, flags);
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (owned) DeleteObject(owned);
}

INT_PTR COLOR_ANSWER(HDC dc, HWND control)
{
    for (const ColorRecord &c : g_colors)
        if (c.control == control) {
            SetTextColor(dc, c.text);
            SetBkColor(dc, c.back);
            return (INT_PTR)BRUSH_OF(c.back);
        }
    return 0;
}

void NOTE_ACTIVATION(HWND dlg, WPARAM wp)
{
    if (LOWORD(wp) != WA_INACTIVE) g_activeDialog = dlg;
    else if (g_activeDialog == dlg) g_activeDialog = nullptr;
}

// Every dialog of the builder runs this procedure; it hands messages to the
// procedure recorded by RUN_MODAL and keeps the builder's own promises.
INT_PTR CALLBACK BUILDER_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_ACTIVATE) { NOTE_ACTIVATION(dlg, wp); return 0; }
    if (msg == WM_NCDESTROY) { FORGET_DIALOG(dlg); return 0; }
    DialogProc proc = FIND_PROC(dlg);
    // Handled here, so the system's own scaling of dialogs stays out of it.
    if (msg == WM_DPICHANGED) {
        RESCALE_DIALOG(dlg, HIWORD(wp), (const RECT *)lp);
        if (proc) proc(dlg, msg, wp, lp);
        return TRUE;
    }
    if (!proc) return 0;
    INT_PTR result = proc(dlg, msg, wp, lp);
    if (result != 0) {
        if (GetWindowLongPtrA(dlg, DWLP_MSGRESULT) == 0) SetWindowLongPtrA(dlg, DWLP_MSGRESULT, result);
        return result;
    }
    if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) { END_MODAL(dlg); return TRUE; }
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return COLOR_ANSWER((HDC)wp, (HWND)lp);
    return 0;
}

void PUT_WORD(std::vector<WORD> &t, WORD w) { t.push_back(w); }

void PUT_TEXT(std::vector<WORD> &t, const char *text)
{
    for (wchar_t c : WIDE_TEXT(CP_ACP, text ? text : "")) t.push_back((WORD)c);
    t.push_back(0);
}

} // namespace

RECT DIALOG_RECT(HWND dlg, int x, int y, int width, int height)
{
    RECT r = {x, y, x + width, y + height};
    const LayoutRecord *layout = LAYOUT_OF(dlg);
    if (layout && layout->font) {
        r = {MulDiv(r.left, layout->baseX, 4), MulDiv(r.top, layout->baseY, 8), MulDiv(r.right, layout->baseX, 4),
             MulDiv(r.bottom, layout->baseY, 8)};
    } else {
        MapDialogRect(dlg, &r);
    }
    return r;
}

void FONT_DIALOG_UNITS(HFONT font, int &baseX, int &baseY)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm = {};
    SIZE letters = {};
    GetTextMetricsA(dc, &tm);
    GetTextExtentPoint32A(dc, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 52, &letters);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    baseX = (letters.cx / 26 + 1) / 2;
    baseY = tm.tmHeight;
}

HFONT DIALOG_FONT(HWND dlg)
{
    const LayoutRecord *layout = LAYOUT_OF(dlg);
    if (layout && layout->font) return layout->font;
    return (HFONT)SendMessageA(dlg, WM_GETFONT, 0, 0);
}

HWND NEW_DIALOG(HWND owner, const char *title, int x, int y, int width, int height, DWORD style, DWORD exStyle)
{
    style = (style | DS_SETFONT | DS_NOFAILCREATE | DS_3DLOOK) & ~(DWORD)(WS_VISIBLE | DS_SYSMODAL);
    if (x == -1 || y == -1) style |= DS_CENTER;
    std::vector<WORD> t;
    DLGTEMPLATE head = {};
    head.style = style;
    head.dwExtendedStyle = exStyle;
    head.cdit = 0;
    head.x = (short)(x == -1 ? 0 : x);
    head.y = (short)(y == -1 ? 0 : y);
    head.cx = (short)width;
    head.cy = (short)height;
    t.resize(sizeof(DLGTEMPLATE) / sizeof(WORD));
    memcpy(t.data(), &head, sizeof head);
    PUT_WORD(t, 0);          // no menu
    PUT_WORD(t, 0);          // the standard dialog class
    PUT_TEXT(t, title);
    const int points = 8;
    PUT_WORD(t, points);     // point size of the font below
    PUT_TEXT(t, "MS Sans Serif");
    HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)t.data(), owner, BUILDER_PROC, 0);
    if (dlg) g_layouts.push_back({dlg, width, height, points, nullptr, 0, 0});
    return dlg;
}

static HWND CREATE_CONTROL(const char *cls, HWND dlg, int id, const char *caption, int x, int y, int width,
                           int height, DWORD style, DWORD exStyle)
{
    RECT r = DIALOG_RECT(dlg, x, y, width, height);
    HWND control;
    if (lstrcmpiA(cls, "EDIT") == 0) {
        // A text box takes typed characters as UTF-16: an ANSI window gets
        // each one through the code page, where Wine keeps at most two bytes
        // of it, so a character of three (every Cyrillic or CJK letter in
        // UTF-8) would arrive as "?". Its text is still read and set in the
        // program's code page.
        std::vector<WORD> wide;
        PUT_TEXT(wide, caption ? caption : "");
        control = CreateWindowExW(exStyle, L"EDIT", (const wchar_t *)wide.data(), style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, dlg, (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr),
                                  nullptr);
    } else {
        control = CreateWindowExA(exStyle, cls, caption, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                  dlg, (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), nullptr);
    }
    SendMessageA(control, WM_SETFONT, (WPARAM)DIALOG_FONT(dlg), TRUE);
    // A list box fits its height to whole lines of the font it has when
    // sized: created in the system font, whose lines are taller at a high
    // DPI, it would stay lines shorter than its place. Sized again in its own.
    if (control && lstrcmpiA(cls, "LISTBOX") == 0)
        SetWindowPos(control, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (control) g_places.push_back({dlg, control, x, y, width, height});
    return control;
}

HWND ADD_CONTROL(ControlKind kind, HWND dlg, int id, const char *caption, int x, int y, int width, int height,
                 DWORD style, DWORD exStyle)
{
    static constexpr struct { const char *cls; DWORD defaults, fixed; bool clientEdge; } KINDS[] = {
        /* K_PUSHBUTTON */ {"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, WS_CHILD | WS_VISIBLE, false},
        /* K_CHECKBOX */ {"BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                          WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, false},
        /* K_FRAME */ {"BUTTON", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, false},
        /* K_LABEL */ {"STATIC", WS_CHILD | WS_VISIBLE | SS_LEFT, WS_CHILD | WS_VISIBLE, false},
        /* K_TEXTBOX */ {"EDIT", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_CHILD | WS_VISIBLE, true},
        /* K_LISTBOX */ {"LISTBOX", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY,
                         WS_CHILD | WS_VISIBLE | LBS_NOTIFY, true},
    };
    const auto &k = KINDS[kind];
    if (style == 0) {
        // The kinds' defaults carry a border; it becomes the sunken client edge.
        style = k.defaults;
        if (k.clientEdge) exStyle |= WS_EX_CLIENTEDGE;
    }
    return CREATE_CONTROL(k.cls, dlg, id, caption, x, y, width, height, style | k.fixed, exStyle);
}

HWND ADD_CONTROL(const char *className, HWND dlg, int id, const char *caption, int x, int y, int width, int height,
                 DWORD style, DWORD exStyle)
{
    return CREATE_CONTROL(className, dlg, id, caption, x, y, width, height, style, exStyle);
}

void BEGIN_MODAL(HWND dlg, DialogProc proc)
{
    proc(dlg, WM_INITDIALOG, (WPARAM)dlg, 0);
    g_dialogs.push_back({dlg, proc});
    HWND owner = GetWindow(dlg, GW_OWNER);
    if (owner) {
        SendMessageA(owner, WM_CANCELMODE, 0, 0);
        EnableWindow(owner, FALSE);
    }
    ShowWindow(dlg, SW_SHOW);
}

void RUN_MODAL(HWND dlg, DialogProc proc)
{
    HWND owner = GetWindow(dlg, GW_OWNER);
    BEGIN_MODAL(dlg, proc);
    MSG m;
    while (IsWindow(dlg)) {
        // Taken as UTF-16, so that a typed character reaches a text box whole.
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // An idle window waits for its next message instead of polling.
            WaitMessage();
            continue;
        }
        if (!IsDialogMessageW(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    if (owner) SetFocus(owner);
}

void END_MODAL(HWND dlg)
{
    SendMessageA(dlg, WM_CLOSE, 0, 0);
    HWND owner = GetWindow(dlg, GW_OWNER);
    bool enabled = false;
    if (owner) enabled = EnableWindow(owner, TRUE) != 0;   // it was disabled until now
    if (!DestroyWindow(dlg) && owner && enabled) EnableWindow(owner, FALSE);
}

void PUMP_MESSAGE()
{
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        Sleep(1);
        return;
    }
    HWND active = g_activeDialog;
    if (active && IsWindow(active) && IsDialogMessageW(active, &m)) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
}

void SET_CONTROL_COLORS(HWND dlg, int id, COLORREF text, COLORREF back)
{
    text &= 0xFFFFFF;
    back &= 0xFFFFFF;
    HWND control = GetDlgItem(dlg, id);
    TAKE_BRUSH(back);
    for (ColorRecord &c : g_colors)
        if (c.dlg == dlg && c.control == control) {
            COLORREF old = c.back;
            c.text = text;
            c.back = back;
            DROP_BRUSH(old);
            return;
        }
    g_colors.push_back({dlg, control, text, back});
}
