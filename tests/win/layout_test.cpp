// The main window as built at start-up, read back from the windows
// themselves: the dialog's size and frame, each of the nineteen controls (class, id, caption, style,
// extended style, rectangle in dialog units, z-order and tab order, state at
// first display) and the nine tooltips (text, flags, order, re-registration);
// the window at its DPI (captions that fit, icon sizes) and after a change of
// DPI. e2e_dpi_test runs this program again at 96 and 144 DPI.
#include "harness.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int FULL = -1;   // W - 12: the dialog's outer width in dialog units, less 12

enum STATE { SHOWN, ENABLED_STATE, DISABLED_STATE, CHECKED_DISABLED };

struct CONTROL {
    int id;
    const char *cls, *caption;   // caption null: the class keeps its own text
    int x, y, cx, cy;
    DWORD style, exStyle;
    STATE initially;
};

const DWORD CV = WS_CHILD | WS_VISIBLE;
const DWORD TS = WS_TABSTOP;

const CONTROL CONTROLS[] = {
    {-1, "Button", "File collections", 4, 2, FULL, 110, CV | BS_GROUPBOX, 0, SHOWN},
    {3154, "ListBox", nullptr, 10, 12, 145, 72, CV | WS_VSCROLL | TS | LBS_NOTIFY, WS_EX_CLIENTEDGE, ENABLED_STATE},
    {3134, "Static", "Name", 11, 84, 50, 9, CV | SS_NOTIFY, 0, SHOWN},
    {3136, "Static", "Date:", 168, 13, 22, 10, CV | SS_NOTIFY, 0, SHOWN},
    {3137, "Static", "Time:", 168, 31, 22, 10, CV | SS_NOTIFY, 0, SHOWN},
    {3184, "Edit", "", 10, 93, 145, 13, CV | TS | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, DISABLED_STATE},
    {3185, "SysDateTimePick32", nullptr, 190, 11, 70, 14, CV | TS | DTS_SHORTDATEFORMAT, 0, DISABLED_STATE},
    {3186, "SysDateTimePick32", nullptr, 190, 29, 70, 14, CV | TS | DTS_TIMEFORMAT, 0, DISABLED_STATE},
    {3149, "Button", "Today", 263, 12, 30, 13, CV | TS | BS_PUSHBUTTON, 0, DISABLED_STATE},
    {3150, "Button", "Now", 263, 30, 30, 13, CV | TS | BS_PUSHBUTTON, 0, DISABLED_STATE},
    {3153, "Button", "Set Created date and time to same ", 170, 50, 130, 14, CV | TS | BS_AUTOCHECKBOX, 0, CHECKED_DISABLED},
    {3144, "Button", "Stam&p files", 317, 12, 70, 14, CV | WS_DISABLED | TS | BS_PUSHBUTTON, 0, DISABLED_STATE},
    {3145, "Button", "&Add files", 317, 31, 70, 14, CV | WS_DISABLED | TS | BS_PUSHBUTTON, 0, DISABLED_STATE},
    {3146, "Button", "&Remove", 317, 45, 70, 14, CV | WS_DISABLED | TS | BS_PUSHBUTTON, 0, DISABLED_STATE},
    {3147, "Button", "&Save changes", 317, 59, 70, 14, CV | WS_DISABLED | TS | BS_PUSHBUTTON, 0, DISABLED_STATE},
    {3148, "Button", "&Information", 317, 78, 70, 14, CV | TS | BS_PUSHBUTTON, 0, ENABLED_STATE},
    {2, "Button", "E&xit", 317, 92, 70, 14, CV | TS | BS_PUSHBUTTON, 0, ENABLED_STATE},
    {3135, "Static", "Files in collection:", 5, 118, 270, 10, CV | SS_LEFT, 0, SHOWN},
    {3174, "SysListView32", nullptr, 4, 128, FULL, 67, CV | TS | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA,
     WS_EX_CLIENTEDGE, DISABLED_STATE},
};

const struct { int id; const char *text; size_t length; } TIPS[] = {
    {3144, " Set date and time to the file(s) in selected collection", 56},
    {3145, " Add file(s) to selected collection ", 36},
    {3146, " Remove selected file(s) from the list below", 44},
    {3147, " Save recent changes ", 21},
    {3149, " Set current date to the date field ", 36},
    {3150, " Set current time to the time field ", 36},
    {3153, " Set both created and modified date and time ", 45},
    {3148, " Show some information of how to use the program ", 49},
    {2, " Close the program ", 19},
};

std::string CLASS_OF(HWND w)
{
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    return cls;
}

std::string CAPTION_OF(HWND w)
{
    char buf[512] = "";
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
}

RECT UNITS_TO_PIXELS(int x, int y, int cx, int cy)
{
    RECT r = {x, y, x + cx, y + cy};
    MapDialogRect(g_hDlg, &r);
    return r;
}

// The dialog's outer width in dialog units, rounded to the nearest unit.
int OUTER_WIDTH()
{
    RECT outer, thousand = UNITS_TO_PIXELS(0, 0, 1000, 0);
    GetWindowRect(g_hDlg, &outer);
    return (int)(((outer.right - outer.left) * 2000L + thousand.right) / (2L * thousand.right));
}

// Style bits the program chooses; clipping is the controls' own business.
const DWORD STYLE_BITS = 0xFFFFFFFF & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

class Layout : public ::testing::Test {
protected:
    void SetUp() override { START_MAIN_WINDOW(NEW_TEST_FOLDER(), "[Collection 1]\r\nzvName=One\r\n"); }
    void TearDown() override { CLOSE_MAIN_WINDOW(); }
};

TEST_F(Layout, NineteenControlsInCreationOrderAsAtFirstDisplay)
{
    std::vector<HWND> children;
    for (HWND c = GetWindow(g_hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    ASSERT_EQ(children.size(), sizeof CONTROLS / sizeof CONTROLS[0]);
    int full = OUTER_WIDTH() - 12;
    HFONT font = (HFONT)SendMessageA(g_hDlg, WM_GETFONT, 0, 0);
    for (size_t i = 0; i < children.size(); i++) {
        const CONTROL &c = CONTROLS[i];
        HWND w = children[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ", id " + std::to_string(c.id));
        EXPECT_EQ(GetDlgCtrlID(w), c.id);
        EXPECT_EQ(strcasecmp(CLASS_OF(w).c_str(), c.cls), 0) << CLASS_OF(w);
        if (c.caption) {
            EXPECT_EQ(CAPTION_OF(w), c.caption);
        }
        DWORD style = (DWORD)GetWindowLongPtrA(w, GWL_STYLE);
        DWORD expectedStyle = c.style | (c.initially == DISABLED_STATE || c.initially == CHECKED_DISABLED ? WS_DISABLED : 0);
        EXPECT_EQ(style & STYLE_BITS, expectedStyle) << std::hex << style << " instead of " << expectedStyle;
        // The date picker gives itself a client edge, whatever it is created with.
        DWORD exStyle = (DWORD)GetWindowLongPtrA(w, GWL_EXSTYLE);
        if (CLASS_OF(w) == "SysDateTimePick32") exStyle &= ~(DWORD)WS_EX_CLIENTEDGE;
        EXPECT_EQ(exStyle, c.exStyle) << std::hex << exStyle;
        EXPECT_EQ(IsWindowEnabled(w) != 0, c.initially == ENABLED_STATE || c.initially == SHOWN);
        EXPECT_TRUE(IsWindowVisible(w));
        if (c.initially == CHECKED_DISABLED) {
            EXPECT_EQ(SendMessageA(w, BM_GETCHECK, 0, 0), BST_CHECKED);
        }
        EXPECT_EQ((HFONT)SendMessageA(w, WM_GETFONT, 0, 0), font);

        RECT want = UNITS_TO_PIXELS(c.x, c.y, c.cx == FULL ? full : c.cx, c.cy), got;
        GetWindowRect(w, &got);
        MapWindowPoints(nullptr, g_hDlg, (POINT *)&got, 2);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        // A list box without LBS_NOINTEGRALHEIGHT shows whole lines only.
        if (c.id == IDC_COLLECTIONS) {
            int line = (int)SendMessageA(w, LB_GETITEMHEIGHT, 0, 0);
            EXPECT_LE(got.bottom, want.bottom);
            EXPECT_GT(got.bottom, want.bottom - line);
        } else {
            EXPECT_EQ(got.bottom, want.bottom);
        }
    }
    EXPECT_EQ(CAPTION_OF(g_hDlg), "Quillet Zelvane 1.0");
    // The dialog: 398 x 199 units of client area, a title bar with system
    // menu and minimise button, no maximise button, no sizing border.
    RECT client, want = UNITS_TO_PIXELS(0, 0, 398, 199);
    GetClientRect(g_hDlg, &client);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    DWORD style = (DWORD)GetWindowLongPtrA(g_hDlg, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), (DWORD)(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << std::hex << style;
    EXPECT_EQ(GetWindow(g_hDlg, GW_OWNER), nullptr);
    EXPECT_EQ(GetMenu(g_hDlg), nullptr);
}

TEST_F(Layout, TabMovesThroughTheEnabledTabStopsInCreationOrder)
{
    SELECT_SLOT(0);
    // With a slot of no files on show: Stamp, Remove and Save stay disabled.
    const int ORDER[] = {IDC_COLLECTIONS, IDC_NAME, IDC_DATE, IDC_TIME, IDC_TODAY, IDC_NOW, IDC_SET_CREATED,
                         IDC_ADD, IDC_INFO, IDCANCEL, IDC_FILE_LIST, IDC_COLLECTIONS};
    HWND at = ITEM(ORDER[0]);
    for (size_t i = 1; i < sizeof ORDER / sizeof ORDER[0]; i++) {
        HWND next = GetNextDlgTabItem(g_hDlg, at, FALSE);
        EXPECT_EQ(GetDlgCtrlID(next), ORDER[i]) << "after " << GetDlgCtrlID(at);
        at = next;
    }
}

TOOLINFOA TOOL(UINT index, char *text)
{
    TOOLINFOA ti = {};
    ti.cbSize = sizeof ti;
    ti.lpszText = text;
    text[0] = 0;
    EXPECT_TRUE(SendMessageA(g_hTooltip, TTM_ENUMTOOLSA, index, (LPARAM)&ti)) << index;
    return ti;
}

TEST_F(Layout, NineTooltipsInTheOrderRegistered)
{
    ASSERT_NE(g_hTooltip, nullptr);
    EXPECT_EQ(CLASS_OF(g_hTooltip), "tooltips_class32");
    DWORD style = (DWORD)GetWindowLongPtrA(g_hTooltip, GWL_STYLE);
    EXPECT_EQ(style & (TTS_ALWAYSTIP | TTS_BALLOON), (DWORD)(TTS_ALWAYSTIP | TTS_BALLOON)) << std::hex << style;
    EXPECT_EQ(style & (TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE | TTS_CLOSE), 0u) << std::hex << style;
    ASSERT_EQ(SendMessageA(g_hTooltip, TTM_GETTOOLCOUNT, 0, 0), 9);
    for (UINT i = 0; i < 9; i++) {
        SCOPED_TRACE(TIPS[i].text);
        char text[256];
        TOOLINFOA ti = TOOL(i, text);
        EXPECT_EQ(ti.uFlags & (TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP | TTF_RTLREADING | TTF_TRACK | TTF_ABSOLUTE |
                               TTF_TRANSPARENT | TTF_PARSELINKS),
                  (UINT)(TTF_IDISHWND | TTF_SUBCLASS));
        EXPECT_EQ(ti.hwnd, g_hDlg);
        EXPECT_EQ((HWND)ti.uId, ITEM(TIPS[i].id));
        EXPECT_EQ(std::string(text), TIPS[i].text);
        EXPECT_EQ(strlen(text), TIPS[i].length);
    }
    // No tooltip for the list box, the labels, the name box, the pickers and the list view.
    for (int id : {IDC_COLLECTIONS, IDC_NAME_LABEL, IDC_DATE_LABEL, IDC_TIME_LABEL, IDC_NAME, IDC_DATE, IDC_TIME,
                   IDC_SUMMARY, IDC_FILE_LIST}) {
        TOOLINFOA ti = {};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = g_hDlg;
        ti.uId = (UINT_PTR)ITEM(id);
        EXPECT_FALSE(SendMessageA(g_hTooltip, TTM_GETTOOLINFOA, 0, (LPARAM)&ti)) << id;
    }
}

TEST_F(Layout, RegisteringATooltipAgainReplacesTheOldOne)
{
    EXPECT_NE(ADD_TOOLTIP(ITEM(IDC_SAVE), " Another text "), 0);
    EXPECT_EQ(SendMessageA(g_hTooltip, TTM_GETTOOLCOUNT, 0, 0), 9);
    int found = 0;
    for (UINT i = 0; i < 9; i++) {
        char text[256];
        TOOLINFOA ti = TOOL(i, text);
        if ((HWND)ti.uId != ITEM(IDC_SAVE)) continue;
        found++;
        EXPECT_EQ(std::string(text), " Another text ");
        EXPECT_EQ(ti.uFlags & (TTF_IDISHWND | TTF_SUBCLASS), (UINT)(TTF_IDISHWND | TTF_SUBCLASS));
    }
    EXPECT_EQ(found, 1);
}

// --- DPI -----------------------------------------------------------------

RECT UNITS_IN(HFONT font, int x, int y, int cx, int cy)
{
    int bx, by;
    FONT_DIALOG_UNITS(font, bx, by);
    return {MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(x + cx, bx, 4), MulDiv(y + cy, by, 8)};
}

int FONT_HEIGHT(HFONT font)
{
    LOGFONTA lf = {};
    GetObjectA(font, sizeof lf, &lf);
    return lf.lfHeight;
}

std::vector<HWND> CHILDREN()
{
    std::vector<HWND> children;
    for (HWND c = GetWindow(g_hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
    return children;
}

RECT IN_DIALOG(HWND w)
{
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, g_hDlg, (POINT *)&r, 2);
    return r;
}

// Each caption, drawn in its control's font, fits beside what the control
// draws itself: a button's edges, a check box's box, a frame's line.
void EXPECT_CAPTIONS_FIT(UINT dpi)
{
    std::vector<HWND> children = CHILDREN();
    ASSERT_EQ(children.size(), sizeof CONTROLS / sizeof CONTROLS[0]);
    for (size_t i = 0; i < children.size(); i++) {
        const CONTROL &c = CONTROLS[i];
        if (!c.caption || !*c.caption) continue;
        SCOPED_TRACE(std::string(c.caption) + " at " + std::to_string(dpi) + " DPI");
        HWND w = children[i];
        HDC dc = GetDC(w);
        HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(w, WM_GETFONT, 0, 0));
        RECT text = {0, 0, 0, 0};
        DrawTextA(dc, c.caption, -1, &text, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(w, dc);
        RECT client;
        GetClientRect(w, &client);
        DWORD kind = c.style & BS_TYPEMASK;
        int beside = 0;
        if (c.cls[0] == 'B' && kind == BS_PUSHBUTTON) beside = 2 * SCALED(3, dpi);
        if (c.cls[0] == 'B' && kind == BS_AUTOCHECKBOX) beside = METRIC_FOR_DPI(SM_CXMENUCHECK, dpi) + SCALED(3, dpi);
        if (c.cls[0] == 'B' && kind == BS_GROUPBOX) beside = 2 * SCALED(8, dpi);
        EXPECT_LE(text.right + beside, client.right) << "text " << text.right << " px wide";
        EXPECT_LE(text.bottom, client.bottom) << "text " << text.bottom << " px high";
    }
}

// The icon group holds 32, 48 and 64 pixel images, in that order.
TEST_F(Layout, TheIconGroupHoldsThreeSizesFrom32To64)
{
    HRSRC found = FindResourceA(GetModuleHandleA(nullptr), "ZELVAN", (LPCSTR)RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const BYTE *dir = (const BYTE *)LockResource(LoadResource(GetModuleHandleA(nullptr), found));
    ASSERT_NE(dir, nullptr);
    WORD count = *(const WORD *)(dir + 4);
    ASSERT_EQ(count, 3);
    const int SIZES[] = {32, 48, 64};
    for (int k = 0; k < 3; k++) {
        const BYTE *entry = dir + 6 + 14 * k;   // width, height, colours, reserved, planes, bits, bytes, id
        EXPECT_EQ(entry[0], SIZES[k]);
        EXPECT_EQ(entry[1], SIZES[k]);
    }
}

// Wine reports every program per-monitor aware whatever its manifest says,
// so the manifest itself is read: PerMonitorV2 where Windows 10 1703 and
// later look, true/pm where 8.1 and earlier 10 look.
TEST_F(Layout, TheManifestDeclaresPerMonitorDpiAwareness)
{
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_NE(found, nullptr);
    std::string manifest((const char *)LockResource(LoadResource(self, found)), SizeofResource(self, found));
    EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;
}

int ICON_WIDTH(WPARAM which)
{
    HICON icon = (HICON)SendMessageA(g_hDlg, WM_GETICON, which, 0);
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bm = {};
    GetObjectA(info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

// The window as Wine shows it at the prefix's LogPixels: the dialog's font
// made for that DPI, units that are the platform's own for it, every
// control at its dialog-unit rectangle (the test above) with its caption
// fitting, and icons of the sizes for that DPI.
TEST_F(Layout, TheWindowIsLaidOutForItsDpi)
{
    UINT dpi = WINDOW_DPI(g_hDlg);
    if (const char *want = getenv("ZELVAN_EXPECT_DPI")) {
        ASSERT_EQ(dpi, (UINT)atoi(want)) << "the prefix's LogPixels did not reach the program";
    }
    HFONT font = (HFONT)SendMessageA(g_hDlg, WM_GETFONT, 0, 0);
    EXPECT_EQ(FONT_HEIGHT(font), -MulDiv(8, (int)dpi, 72));
    // The units the builder takes after a change of DPI are the platform's own.
    RECT units = UNITS_IN(font, 0, 0, 4, 8), platform = UNITS_TO_PIXELS(0, 0, 4, 8);
    EXPECT_EQ(units.right, platform.right);
    EXPECT_EQ(units.bottom, platform.bottom);
    EXPECT_CAPTIONS_FIT(dpi);
    EXPECT_EQ(ICON_WIDTH(ICON_BIG), METRIC_FOR_DPI(SM_CXICON, dpi));
    EXPECT_EQ(ICON_WIDTH(ICON_SMALL), METRIC_FOR_DPI(SM_CXSMICON, dpi));
}

// Moved to a monitor of another DPI (the message Windows sends then; Wine
// never does), the window is laid out again from its dialog units in its
// font made for the new DPI; moved back, it is exactly as it was.
TEST_F(Layout, AChangeOfDpiLaysTheWindowOutAgain)
{
    UINT from = WINDOW_DPI(g_hDlg), to = from == 144 ? 96 : 144;
    int full = OUTER_WIDTH() - 12;
    std::vector<RECT> before;
    for (HWND w : CHILDREN()) before.push_back(IN_DIALOG(w));
    RECT outer;
    GetWindowRect(g_hDlg, &outer);
    RECT suggested = {outer.left + 8, outer.top + 16, outer.left + 8 + MulDiv(outer.right - outer.left, (int)to, (int)from),
                      outer.top + 16 + MulDiv(outer.bottom - outer.top, (int)to, (int)from)};
    SendMessageA(g_hDlg, WM_DPICHANGED, MAKEWPARAM(to, to), (LPARAM)&suggested);

    HFONT font = DIALOG_FONT(g_hDlg);
    EXPECT_EQ(FONT_HEIGHT(font), -MulDiv(8, (int)to, 72));
    std::vector<HWND> children = CHILDREN();
    for (size_t i = 0; i < children.size(); i++) {
        const CONTROL &c = CONTROLS[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ", id " + std::to_string(c.id));
        EXPECT_EQ((HFONT)SendMessageA(children[i], WM_GETFONT, 0, 0), font);
        RECT want = UNITS_IN(font, c.x, c.y, c.cx == FULL ? full : c.cx, c.cy), got = IN_DIALOG(children[i]);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        if (c.id == IDC_COLLECTIONS) {
            EXPECT_LE(got.bottom, want.bottom);
        } else {
            EXPECT_EQ(got.bottom, want.bottom);
        }
    }
    RECT client, want = UNITS_IN(font, 0, 0, 398, 199), now;
    GetClientRect(g_hDlg, &client);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    GetWindowRect(g_hDlg, &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    // The columns keep their shares of the list's new width.
    const double SHARES[] = {0.23, 0.35, 0.115, 0.17, 0.10};
    RECT list;
    GetWindowRect(g_hFileList, &list);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(SendMessageA(g_hFileList, LVM_GETCOLUMNWIDTH, k, 0), (LRESULT)std::floor((list.right - list.left) * SHARES[k] + 0.5))
            << "column " << k;
    }
    EXPECT_CAPTIONS_FIT(to);
    EXPECT_EQ(ICON_WIDTH(ICON_BIG), METRIC_FOR_DPI(SM_CXICON, to));
    EXPECT_EQ(ICON_WIDTH(ICON_SMALL), METRIC_FOR_DPI(SM_CXSMICON, to));

    SendMessageA(g_hDlg, WM_DPICHANGED, MAKEWPARAM(from, from), (LPARAM)&outer);
    children = CHILDREN();
    for (size_t i = 0; i < children.size(); i++) {
        RECT got = IN_DIALOG(children[i]);
        EXPECT_TRUE(EqualRect(&got, &before[i])) << "control " << i + 1 << " after the way back";
    }
    GetWindowRect(g_hDlg, &now);
    EXPECT_TRUE(EqualRect(&now, &outer));
}

} // namespace
