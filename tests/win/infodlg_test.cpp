// The Information dialog on its real window, driven from inside its modal
// loop: the help text byte for byte, the box's colours and font, the focus
// without selection, every way to close it, the main window disabled while
// it runs, nothing left behind after many openings, and its placement.
#include "harness.h"
#include "dialogs_support.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

const char INFO_TITLE[] = "Information";

// One stretch of the expected help text. The length is written out beside the text, so a character
// lost or added in an edit of the table shows up as a mismatch with strlen.
struct PIECE {
    const char *text;
    size_t length;
    int lineBreaks;    // CR LF pairs after it
};

// A piece with 0 line breaks runs on into the next one, 1 starts a new line, and 2 leave an empty
// line. The first three pieces thus form one paragraph of 59 + 63 + 62 = 184 characters, followed
// by 4 characters of CR LF.
const PIECE PIECES[] = {
    {"Quillet Zelvane enables you to gather collections of files ", 59, 0},
    {"under user-defined titles and set your own date and time stamp ", 63, 0},
    {"to all files in a selected collection in one smooth operation.", 62, 2},
    {"All settings and file lists, etc. are stored between sessions.", 62, 1},
    {"The program can handle up to 50 collections of files.", 53, 2},
    {"How to get started:", 19, 1},
    {" 1:  Select a collection in the listbox.", 40, 1},
    {" 2:  Set a proper name for the collection in the text field.", 60, 1},
    {" 3:  Set desired date and time.", 31, 1},
    {" 4:  Add file(s) to the collection.", 35, 1},
    {" 5:  Save changes to the collection.", 36, 1},
    {" 6:  Stamp the files.", 21, 2},
    {"That's all there is to it.  A checkbox enables you to decide ", 61, 0},
    {"if you want to set both created and last write date & time. ", 60, 0},
    {"Unchecked, only last write date and time will be set.", 53, 2},
    {"Multiple files can be added in one take from the Add files ", 59, 0},
    {"dialog, and multiple files can also be selected and removed ", 60, 0},
    {"from a file collection. If you double-click on a file in the ", 61, 0},
    {"file list, selected file's properties will be shown in a dialog.", 64, 2},
    {"Tips:  A final distribution looks more professional if all ", 59, 0},
    {"the files in it has same date and time set. Also, one can use ", 62, 0},
    {"the time as a version stamp.  Like, if your program has version ", 64, 0},
    {"number 5.2, you can set the time to 05.20.00, etc.", 50, 2},
};

std::string FIRST_23_PIECES()
{
    std::string s;
    for (const PIECE &p : PIECES) {
        s += p.text;
        for (int i = 0; i < p.lineBreaks; i++) s += "\r\n";
    }
    return s;
}

HWND TEXT_BOX(HWND dlg) { return GetDlgItem(dlg, IDC_INFO_TEXT); }

// Runs SHOW_INFORMATION with the steps acting in its dialog.
DRIVE_RESULT RUN_INFO(const MAKE_STEPS &steps, DWORD timeoutMs = 8000)
{
    // The maker is called once here, as there is a single opening. SHOW_INFORMATION is modal, so
    // the steps have to act while this call is still running.
    DRIVE_RESULT r = DRIVE_MODAL(INFO_TITLE, steps(), [] { SHOW_INFORMATION(g_hDlg); }, timeoutMs);
    PUMP();
    return r;
}

// The same for steps that need the dialog active (focus, keys, mouse): on a
// new opening whenever another program took the activation meanwhile.
DRIVE_RESULT RUN_INFO_ACTIVE(const MAKE_STEPS &steps, DWORD timeoutMs = 8000)
{
    // Here the maker itself is passed, not its result, so that every new opening can start with
    // fresh steps.
    DRIVE_RESULT r = DRIVE_MODAL_UNDISTURBED(INFO_TITLE, steps, [] { SHOW_INFORMATION(g_hDlg); }, timeoutMs);
    PUMP();
    return r;
}

::testing::AssertionResult CLOSED_BY_STEPS(const DRIVE_RESULT &r, size_t steps)
{
    // The order picks the most telling message: a disturbed run is reported as such before its
    // timeout or its missing steps are.
    if (!r.dialog) return ::testing::AssertionFailure() << "the dialog never appeared";
    if (r.disturbed) return ::testing::AssertionFailure() << "other windows took the activation " << r.attempts << " times";
    if (r.timedOut) return ::testing::AssertionFailure() << "the dialog did not close, " << r.stepsDone << " steps done";
    // A dialog that closed too early leaves later steps unrun, and the values they should have
    // captured would still be the initial ones. Callers therefore assert this result before they
    // look at any captured value.
    if (r.stepsDone != steps) return ::testing::AssertionFailure() << r.stepsDone << " of " << steps << " steps ran";
    if (IsWindow(r.dialog)) return ::testing::AssertionFailure() << "the dialog window still exists";
    return ::testing::AssertionSuccess();
}

// Turns a function without a result into a step, which has to return a bool. The function is
// copied into the lambda because the step runs after CHECK has returned.
DIALOG_STEP CHECK(std::function<void(HWND)> f)
{
    return [f](HWND dlg) {
        f(dlg);
        return true;
    };
}

std::pair<DWORD, DWORD> SELECTION(HWND edit)
{
    // 99 is a start value that no test expects: if the message went unanswered, the pair could not
    // be taken for the empty selection {0, 0}.
    DWORD start = 99, end = 99;
    SendMessageA(edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    return {start, end};
}

NONCLIENTMETRICSA METRICS()
{
    NONCLIENTMETRICSA m = {};
    // The size without the last member, which systems before Vista do not know. They refuse the
    // larger size, and the fonts read from m would then be all zero.
    m.cbSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0);
    return m;
}

class InfoDialog : public ::testing::Test {
protected:
    void SetUp() override { START_MAIN_WINDOW(NEW_TEST_FOLDER()); }
    void TearDown() override { CLOSE_MAIN_WINDOW(); }
};

// --- the text ------------------------------------------------------------------

TEST(HelpText, PiecesOneToTwentyThreeByteForByteThenAClosingParagraph)
{
    // Checks the table against itself first, so that a slip in it is not mistaken for a wrong help
    // text.
    for (const PIECE &p : PIECES) EXPECT_EQ(strlen(p.text), p.length) << p.text;
    std::string text = HELP_TEXT(), first = FIRST_23_PIECES();
    // Has to be fatal: if the text were shorter than the pieces, the substr at first.size() below
    // could throw.
    ASSERT_EQ(text.compare(0, first.size(), first), 0) << text;
    EXPECT_EQ(first.substr(first.size() - 4), "\r\n\r\n") << "an empty line before the closing paragraph";
    std::string closing = text.substr(first.size());
    // More than 2 means at least one character besides the CR LF, and it keeps size() - 2 from
    // wrapping around.
    ASSERT_GT(closing.size(), 2u);
    EXPECT_NE(closing[0], ' ');
    // The first CR LF found is also the very end, so there is no other one inside. The search for
    // a bare LF on the next line rules out a line break without its CR.
    EXPECT_EQ(closing.find("\r\n"), closing.size() - 2) << "one paragraph ended by CR LF: " << closing;
    EXPECT_EQ(closing.find('\n'), closing.size() - 1);
}

TEST_F(InfoDialog, ShowsTheHelpTextWrappedInAReadOnlyBox)
{
    // Filled by the steps while the dialog is open and compared after it has closed, when its
    // windows can no longer be asked.
    std::string shown, afterTyping, button;
    LRESULT lines = 0;
    LONG_PTR style = 0, exStyle = 0, buttonStyle = 0;
    DRIVE_RESULT r = RUN_INFO([&] {
        return std::vector<DIALOG_STEP>{
            WAIT_TICKS(2), CHECK([&](HWND dlg) {
                HWND edit = TEXT_BOX(dlg);
                std::vector<char> buf(8192);
                GetWindowTextA(edit, buf.data(), (int)buf.size());
                shown = buf.data();
                lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
                style = GetWindowLongPtrA(edit, GWL_STYLE);
                exStyle = GetWindowLongPtrA(edit, GWL_EXSTYLE);
                // Sent straight to the edit control, past the dialog's keyboard handling, so that
                // only the control's own read-only state can refuse the letter.
                SendMessageA(edit, WM_CHAR, 'x', 1);
                GetWindowTextA(edit, buf.data(), (int)buf.size());
                afterTyping = buf.data();
                button = WINDOW_TEXT(GetDlgItem(dlg, IDCANCEL));
                buttonStyle = GetWindowLongPtrA(GetDlgItem(dlg, IDCANCEL), GWL_STYLE);
            }),
            POST_COMMAND(IDCANCEL)};
    });
    // The three steps are the wait, the check and the closing command.
    ASSERT_TRUE(CLOSED_BY_STEPS(r, 3));
    EXPECT_EQ(shown, HELP_TEXT());
    EXPECT_EQ(afterTyping, shown) << "the text cannot be edited";
    const LONG_PTR must = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_TABSTOP;
    EXPECT_EQ(style & must, must);
    // A multiline edit control wraps at its width only without ES_AUTOHSCROLL; with it, long lines
    // would run out to the right.
    EXPECT_EQ(style & (ES_AUTOHSCROLL | ES_AUTOVSCROLL), 0);
    EXPECT_TRUE(exStyle & WS_EX_CLIENTEDGE);
    size_t breaks = 0;
    for (size_t i = shown.find("\r\n"); i != std::string::npos; i = shown.find("\r\n", i + 2)) breaks++;
    // Text with n line breaks has n + 1 lines when nothing wraps, the empty one after a final CR
    // LF included: 2 breaks give 3 lines. Any more must come from wrapping.
    EXPECT_GT((size_t)lines, breaks + 1) << "long lines wrap at the box's width";
    EXPECT_EQ(button, "&Ok");
    // The button types are numbers within the mask, not single bits, and BS_PUSHBUTTON is 0, so
    // the type has to be masked out and compared.
    EXPECT_EQ(buttonStyle & BS_TYPEMASK, BS_PUSHBUTTON) << "no default button";
}

TEST_F(InfoDialog, TheTextBoxHasTheTooltipColoursAndTheMenuFont)
{
    struct ANSWER { UINT msg; HBRUSH brush; COLORREF text, back; };
    std::vector<ANSWER> answers;
    COLORREF brushColor = 0;
    UINT brushStyle = 99;
    LOGFONTA boxFont = {}, buttonFont = {};
    DRIVE_RESULT r = RUN_INFO([&] {
        // The maker empties the list, so that the answers of one opening are never added to those
        // of another.
        answers.clear();
        return std::vector<DIALOG_STEP>{
            WAIT_TICKS(2), CHECK([&](HWND dlg) {
                HDC dc = CreateCompatibleDC(nullptr);
                // The colour messages have consecutive numbers, from the message box's to the
                // static control's, 7 in all. A read-only edit control asks with
                // WM_CTLCOLORSTATIC, the last one.
                for (UINT msg = WM_CTLCOLORMSGBOX; msg <= WM_CTLCOLORSTATIC; msg++) {
                    // Two odd colours are set before every message, so a message that sets none
                    // cannot pass with the colours the previous one left in the DC.
                    SetTextColor(dc, RGB(1, 2, 3));
                    SetBkColor(dc, RGB(4, 5, 6));
                    HBRUSH b = (HBRUSH)SendMessageA(dlg, msg, (WPARAM)dc, (LPARAM)TEXT_BOX(dlg));
                    answers.push_back({msg, b, GetTextColor(dc), GetBkColor(dc)});
                }
                DeleteDC(dc);
                LOGBRUSH lb = {};
                // The brush and the fonts are described while the dialog is open, because the
                // handles are no longer valid after it. GetObjectA copies their data into the
                // local structures.
                GetObjectA(answers.back().brush, sizeof lb, &lb);
                brushColor = lb.lbColor;
                brushStyle = lb.lbStyle;
                GetObjectA((HFONT)SendMessageA(TEXT_BOX(dlg), WM_GETFONT, 0, 0), sizeof boxFont, &boxFont);
                GetObjectA((HFONT)SendMessageA(GetDlgItem(dlg, IDCANCEL), WM_GETFONT, 0, 0), sizeof buttonFont,
                           &buttonFont);
            }),
            POST_COMMAND(IDCANCEL)};
    });
    ASSERT_TRUE(CLOSED_BY_STEPS(r, 3));
    ASSERT_EQ(answers.size(), 7u);
    // The mask keeps the three colour bytes, the part the values read back from the DC are
    // compared on.
    const COLORREF infoText = GetSysColor(COLOR_INFOTEXT) & 0xFFFFFF, infoBack = GetSysColor(COLOR_INFOBK) & 0xFFFFFF;
    for (const ANSWER &a : answers) {
        SCOPED_TRACE(a.msg);
        EXPECT_NE(a.brush, nullptr);
        EXPECT_EQ(a.brush, answers.back().brush) << "one brush for every colour message";
        EXPECT_EQ(a.text, infoText);
        EXPECT_EQ(a.back, infoBack);
    }
    EXPECT_EQ(brushColor, infoBack);
    EXPECT_EQ(brushStyle, (UINT)BS_SOLID);

    NONCLIENTMETRICSA m = METRICS();
    EXPECT_STREQ(boxFont.lfFaceName, m.lfMenuFont.lfFaceName);
    EXPECT_EQ(boxFont.lfHeight, m.lfMenuFont.lfHeight);
    EXPECT_EQ(boxFont.lfWeight, m.lfMenuFont.lfWeight);
    EXPECT_STREQ(buttonFont.lfFaceName, "MS Sans Serif") << "only the text box takes the menu font";
}

// Moved to a monitor of another DPI: the builder lays the dialog out again
// in its font for that DPI, and the text box gets the menu font made for it.
TEST_F(InfoDialog, AChangeOfDpiGivesTheTextBoxTheMenuFontForTheNewDpi)
{
    LOGFONTA boxFont = {}, buttonFont = {};
    RECT button = {}, want = {};
    UINT to = 0;
    DRIVE_RESULT r = RUN_INFO([&] {
        return std::vector<DIALOG_STEP>{
            WAIT_TICKS(2), CHECK([&](HWND dlg) {
                // Takes whichever of the two the dialog does not have now, so the DPI really
                // changes on any display: 144 becomes 96, everything else becomes 144.
                to = WINDOW_DPI(dlg) == 144 ? 96 : 144;
                RECT outer;
                GetWindowRect(dlg, &outer);
                // The message carries the new DPI in both words and a suggested window rectangle,
                // here the present one. It is sent, not posted, so the new layout is done when the
                // call returns and can be read at once.
                SendMessageA(dlg, WM_DPICHANGED, MAKEWPARAM(to, to), (LPARAM)&outer);
                GetObjectA((HFONT)SendMessageA(TEXT_BOX(dlg), WM_GETFONT, 0, 0), sizeof boxFont, &boxFont);
                HWND ok = GetDlgItem(dlg, IDCANCEL);
                GetObjectA((HFONT)SendMessageA(ok, WM_GETFONT, 0, 0), sizeof buttonFont, &buttonFont);
                GetWindowRect(ok, &button);
                // A RECT is passed as two points, which turns both corners from screen into client
                // coordinates, the ones the expected rectangle is compared in.
                MapWindowPoints(nullptr, dlg, (POINT *)&button, 2);
                // Worked out after the message and inside the step, since dialog units depend on
                // the font the dialog has at that moment.
                want = DIALOG_RECT(dlg, 220, 146, 50, 14);
            }),
            POST_COMMAND(IDCANCEL)};
    });
    ASSERT_TRUE(CLOSED_BY_STEPS(r, 3));
    HDC screen = GetDC(nullptr);
    int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    NONCLIENTMETRICSA m = METRICS();
    EXPECT_STREQ(boxFont.lfFaceName, m.lfMenuFont.lfFaceName);
    // The system reports the menu font for the system DPI, so its height is scaled from there: -12
    // at a system DPI of 96 becomes -18 at 144.
    EXPECT_EQ(boxFont.lfHeight, MulDiv(m.lfMenuFont.lfHeight, (int)to, systemDpi));
    // 8 points at 72 to the inch: -16 at 144 DPI, and -11 at 96, where MulDiv rounds 10.67. The
    // minus sign asks for the character height without the internal leading.
    EXPECT_EQ(buttonFont.lfHeight, -MulDiv(8, (int)to, 72));
    EXPECT_TRUE(EqualRect(&button, &want)) << "the Ok button at its dialog-unit place in the new font";
}

// --- focus -----------------------------------------------------------------------

TEST_F(InfoDialog, TheTextBoxGetsTheFocusWithNothingSelectedAlsoWhenTabbedTo)
{
    HWND focusAtOpen = nullptr, focusAfterTab = nullptr, box = nullptr;
    std::pair<DWORD, DWORD> atOpen, afterTab, afterClick;
    // Few ticks: the posted keys and clicks are handled before the next one.
    DRIVE_RESULT r = RUN_INFO_ACTIVE([&] {
        return std::vector<DIALOG_STEP>{
            CHECK([&](HWND dlg) {
                box = TEXT_BOX(dlg);
                focusAtOpen = GetFocus();
                atOpen = SELECTION(box);
                // Puts the focus on the Ok button first, so that the Tab has to bring it to the
                // text box. POST_KEY yields a step, which is called on the spot; its key is only
                // posted, so the effect is looked at in the next step.
                SetFocus(GetDlgItem(dlg, IDCANCEL));
                POST_KEY(IDCANCEL, VK_TAB)(dlg);
            }),
            CHECK([&](HWND dlg) {
                focusAfterTab = GetFocus();
                afterTab = SELECTION(box);
                // Selected by hand, then focus away and back by the mouse.
                SendMessageA(box, EM_SETSEL, 5, 20);
                SetFocus(GetDlgItem(dlg, IDCANCEL));
                // Posted to the box at a point just inside its top left corner; the selection it
                // leaves is likewise read one step later.
                PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
                PostMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
            }),
            CHECK([&](HWND) { afterClick = SELECTION(box); }), POST_COMMAND(IDCANCEL)};
    });
    if (r.disturbed) GTEST_SKIP() << "other programs on the display kept taking the activation";
    ASSERT_TRUE(CLOSED_BY_STEPS(r, 4));
    EXPECT_EQ(focusAtOpen, box);
    // The literals are unsigned long because a DWORD is one, which gives both pairs the same type.
    EXPECT_EQ(atOpen, std::make_pair(0ul, 0ul));
    EXPECT_EQ(focusAfterTab, box);
    EXPECT_EQ(afterTab, std::make_pair(0ul, 0ul)) << "the dialog manager's select-all is undone";
    // Only start and end are compared with each other, as the caret may stand wherever the click
    // put it.
    EXPECT_EQ(afterClick.first, afterClick.second) << "a click leaves no selection";
}

// --- closing -------------------------------------------------------------------

typedef std::vector<DIALOG_STEP> STEPS;

// Holds a maker, not finished steps, because a disturbed opening is repeated with new ones.
struct CLOSE_CASE {
    const char *how;
    MAKE_STEPS steps;
};

// Opens the dialog and closes it the given way; false when other programs
// kept taking the activation that the way needs.
bool CLOSES(const CLOSE_CASE &c, bool needsActivation)
{
    SCOPED_TRACE(c.how);
    // Starts as true, so the expectation below also fails if the step that reads it never ran.
    bool mainEnabledWhileOpen = true;
    size_t count = 0;
    MAKE_STEPS steps = [&] {
        STEPS s = {WAIT_TICKS(2), CHECK([&](HWND) { mainEnabledWhileOpen = IsWindowEnabled(g_hDlg); })};
        STEPS closing = c.steps();
        s.insert(s.end(), closing.begin(), closing.end());
        // The number of steps is known only once the closing ones are appended. It is set again at
        // each opening, so it fits the steps of the last one.
        count = s.size();
        return s;
    };
    DRIVE_RESULT r = needsActivation ? RUN_INFO_ACTIVE(steps, 4000) : RUN_INFO(steps, 4000);
    // Leaves before any expectation: a run that was disturbed says nothing about the way of
    // closing, and the caller decides what to make of it.
    if (r.disturbed) return false;
    EXPECT_TRUE(CLOSED_BY_STEPS(r, count));
    EXPECT_FALSE(mainEnabledWhileOpen) << "the main window is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(g_hDlg));
    HWND focus = GetFocus();
    // IsChild is false for the main window itself and for a null focus, so the window is compared
    // separately.
    bool focusInMain = focus == g_hDlg || IsChild(g_hDlg, focus);
    // Unless another program has taken the activation since.
    if (GetActiveWindow() == g_hDlg) {
        EXPECT_TRUE(focusInMain) << "the focus goes back to the main window";
    }
    return true;
}

TEST_F(InfoDialog, EscAltF4AndTheCloseCommandCloseIt)
{
    const CLOSE_CASE CASES[] = {
        {"Esc in the text box", [] { return STEPS{POST_KEY(IDC_INFO_TEXT, VK_ESCAPE)}; }},
        {"Alt+F4", [] { return STEPS{POST_KEY(IDC_INFO_TEXT, VK_F4, true)}; }},
        {"Close on the system menu, the close box",
         [] { return STEPS{[](HWND dlg) { return PostMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0) != 0; }}; }},
    };
    // These ways need no activation: the keys are posted to the text box by its id and the close
    // command to the dialog itself.
    for (const CLOSE_CASE &c : CASES) EXPECT_TRUE(CLOSES(c, false));
}

TEST_F(InfoDialog, TheOkButtonClosesItByClickAccessKeyAndEnter)
{
    // In the last case, the tick between Tab and Enter gives the focus time to reach the button;
    // Enter in the text box must not close the dialog.
    const CLOSE_CASE CASES[] = {
        {"Ok clicked", [] { return STEPS{POST_CLICK(IDCANCEL)}; }},
        {"Alt+O", [] { return STEPS{POST_KEY(0, 'O', true)}; }},
        {"Enter on the Ok button, tabbed to",
         [] { return STEPS{POST_KEY(0, VK_TAB), WAIT_TICKS(1), POST_KEY(0, VK_RETURN)}; }},
    };
    std::string notRun;
    // A disturbed case is noted by name and the others still run. The skip comes after the loop,
    // and a failure recorded on the way still counts as one.
    for (const CLOSE_CASE &c : CASES)
        if (!CLOSES(c, true)) notRun += std::string(" \"") + c.how + "\"";
    if (!notRun.empty()) GTEST_SKIP() << "other programs on the display kept taking the activation:" << notRun;
}

TEST_F(InfoDialog, EnterInTheTextBoxDoesNotCloseIt)
{
    bool openAfterEnter = false;
    DRIVE_RESULT r = RUN_INFO([&] {
        // The five ticks after Enter give a wrong close time to happen before the check looks. The
        // closing command then ends the dialog, which shows that it was still there to receive it.
        return STEPS{WAIT_TICKS(2), POST_KEY(IDC_INFO_TEXT, VK_RETURN), WAIT_TICKS(5),
                     CHECK([&](HWND dlg) { openAfterEnter = IsWindowVisible(dlg) != 0; }), POST_COMMAND(IDCANCEL)};
    });
    ASSERT_TRUE(CLOSED_BY_STEPS(r, 5));
    EXPECT_TRUE(openAfterEnter);
}

// --- nothing left behind ----------------------------------------------------

HHOOK g_destroyHook;
// The window procedure the text box had each time its WM_DESTROY was about to be delivered,
// written by the hook and read after each opening.
std::vector<LONG_PTR> g_boxProcAtDestroy;

// A WH_CALLWNDPROC hook sees a sent message before the window does. The dialog gets WM_DESTROY
// before its children, so whatever it puts back in its own handler is already in place when the
// text box's message comes by here.
LRESULT CALLBACK DESTROY_WATCH(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *c = (const CWPSTRUCT *)lp;
    if (code == HC_ACTION && c->message == WM_DESTROY && GetDlgCtrlID(c->hwnd) == IDC_INFO_TEXT)
        g_boxProcAtDestroy.push_back(GetWindowLongPtrA(c->hwnd, GWLP_WNDPROC));
    // Passed on in every case, so that other hooks on the thread keep working.
    return CallNextHookEx(g_destroyHook, code, wp, lp);
}

TEST_F(InfoDialog, FiftyOpeningsLeaveNoFontBrushOrSubclassBehind)
{
    // No module handle is needed, as the hook watches only this thread and its procedure lies in
    // this process.
    g_destroyHook = SetWindowsHookExA(WH_CALLWNDPROC, DESTROY_WATCH, nullptr, GetCurrentThreadId());
    for (int i = 0; i < 50; i++) {
        SCOPED_TRACE(i);
        HGDIOBJ font = nullptr, brush = nullptr;
        LONG_PTR proc = 0;
        WNDPROC before = nullptr;
        g_boxProcAtDestroy.clear();
        DRIVE_RESULT r = RUN_INFO(
            [&] {
                return std::vector<DIALOG_STEP>{CHECK([&](HWND dlg) {
                                                    HWND box = TEXT_BOX(dlg);
                                                    font = (HGDIOBJ)SendMessageA(box, WM_GETFONT, 0, 0);
                                                    HDC dc = CreateCompatibleDC(nullptr);
                                                    brush = (HGDIOBJ)SendMessageA(dlg, WM_CTLCOLORSTATIC, (WPARAM)dc,
                                                                                  (LPARAM)box);
                                                    DeleteDC(dc);
                                                    proc = GetWindowLongPtrA(box, GWLP_WNDPROC);
                                                    // Taken while the dialog is open, as the procedure
                                                    // that must be back when the box is destroyed.
                                                    before = g_oldInfoTextProc;
                                                }),
                                                POST_COMMAND(IDCANCEL)};
            },
            4000);
        ASSERT_TRUE(CLOSED_BY_STEPS(r, 2));
        // Only the handle values are compared here; the font behind them should be gone by now, as
        // checked below.
        EXPECT_EQ(font, (HGDIOBJ)g_infoFont);
        EXPECT_EQ(proc, (LONG_PTR)INFOTEXT_PROC);
        // GetObjectType answers 0 for a handle that no longer belongs to a GDI object.
        EXPECT_EQ(GetObjectType(font), 0u) << "the font is deleted";
        EXPECT_EQ(GetObjectType(brush), 0u) << "the brush is deleted";
        // Fatal because back() on an empty list is undefined; it would be empty if the hook had
        // seen no text box destroyed.
        ASSERT_FALSE(g_boxProcAtDestroy.empty());
        EXPECT_EQ(g_boxProcAtDestroy.back(), (LONG_PTR)before) << "the text box's own procedure is back";
    }
    UnhookWindowsHookEx(g_destroyHook);
}

// The process's whole count of GDI objects, where the system keeps one.
TEST_F(InfoDialog, FiftyOpeningsLeaveTheGdiObjectCountAsItWas)
{
    DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // 0 cannot be a true count for a process with windows, and comparing 0 with 0 at the end would
    // prove nothing.
    if (gdiBefore == 0)
        GTEST_SKIP() << "no GDI object count here (Wine 8 answers 0); the font and brush are checked one by one "
                        "by FiftyOpeningsLeaveNoFontBrushOrSubclassBehind";
    for (int i = 0; i < 50; i++) {
        DRIVE_RESULT r = RUN_INFO([] { return std::vector<DIALOG_STEP>{POST_COMMAND(IDCANCEL)}; }, 4000);
        ASSERT_TRUE(CLOSED_BY_STEPS(r, 1)) << i;
    }
    // Over 50 openings, a single object lost each time would raise the count by 50.
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);
}

// --- placement -------------------------------------------------------------------

TEST_F(InfoDialog, OpensCentredOnTheMainWindowAndInsideTheWorkArea)
{
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The second place puts the main window's left edge 300 pixels outside the work area, which
    // makes plain centring come out too far left for a usual window size.
    struct { const char *where; int x, y; } PLACES[] = {{"well inside", 200, 150}, {"off the left", work.left - 300, 40}};
    for (const auto &p : PLACES) {
        SCOPED_TRACE(p.where);
        // The two zeros are ignored because of SWP_NOSIZE; the window is only moved.
        SetWindowPos(g_hDlg, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        RECT m, d = {};
        GetWindowRect(g_hDlg, &m);
        DRIVE_RESULT r = RUN_INFO([&] {
            return std::vector<DIALOG_STEP>{CHECK([&](HWND dlg) { GetWindowRect(dlg, &d); }), POST_COMMAND(IDCANCEL)};
        });
        ASSERT_TRUE(CLOSED_BY_STEPS(r, 2));
        LONG w = d.right - d.left, h = d.bottom - d.top;
        // Each half is cut off separately: a main window at 200 and 600 wide with a dialog 401
        // wide gives 200 + 300 - 200 = 300.
        LONG x = m.left + (m.right - m.left) / 2 - w / 2, y = m.top + (m.bottom - m.top) / 2 - h / 2;
        // With the work area starting at 0, a main window at -300 and 500 wide would put a dialog
        // 400 wide at -250, so 0 is expected instead.
        if (x < work.left) x = work.left;
        EXPECT_EQ(d.left, x);
        EXPECT_EQ(d.top, y);
    }
}

struct CENTER_CASE {
    const char *what;
    RECT parent;        // relative to the work area: left/top from its left/top, right/bottom marked
    int width, height, offset;
    POINT expected;
};

// Coordinates of the table: values from the work area's left/top, or with
// FROM_END from its right/bottom.
const LONG FROM_END = 1 << 20;

// Half of FROM_END separates the two kinds, so values a little below it still count from the end.
// In a work area from 0 to 1920, FROM_END - 100 gives 1820, while 100 gives 100 and -300 gives
// -300.
LONG PLACE(LONG v, LONG start, LONG end) { return v >= FROM_END / 2 ? end + (v - FROM_END) : start + v; }

TEST(CenterOnParent, CentresOnTheParentThenKeepsInsideTheParentThenTheWorkArea)
{
    RECT wa;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &wa, 0);
    LONG W = wa.right - wa.left, H = wa.bottom - wa.top;
    // With even sizes, W / 2 and H / 2 leave no remainder, so the last case's H / 2 - 50 is exact.
    if (W < 800 || H < 600 || W % 2 || H % 2) GTEST_SKIP() << "the table expects an even work area of 800 x 600 or more";
    const LONG E = FROM_END;
    // In the first case the left edge is 100 + 401 / 2 - 201 / 2 = 100 + 200 - 100 = 200. In the
    // third, centring gives 75 and a right edge of 275, past the parent's 250, so the window moves
    // to 50, although that is left of the parent. In the last, the window at -20 fits in the
    // parent but ends 20 past the work area, so it goes to -40.
    const CENTER_CASE CASES[] = {
        {"centred, halves truncated", {100, 100, 501, 401}, 201, 101, 0, {200, 200}},
        {"offset added to the top", {100, 100, 501, 401}, 201, 101, 30, {200, 230}},
        {"wider than the parent: flush right", {100, 100, 250, 400}, 200, 100, 0, {50, 200}},
        {"taller than the parent: flush bottom", {100, 100, 400, 150}, 100, 100, 0, {200, 50}},
        {"parent off the left and top", {-300, -200, 100, 200}, 200, 100, 0, {0, 0}},
        {"parent off the right and bottom", {E - 100, E - 100, E + 300, E + 300}, 200, 100, 0, {E - 200, E - 100}},
        // Parent larger than the work area and the window wider than it: the
        // work area's right edge wins.
        {"work area rule wins", {-50, -50, E + 50, E + 50}, (int)W + 40, 100, 0, {E - W - 40, H / 2 - 50}},
    };
    for (const CENTER_CASE &c : CASES) {
        SCOPED_TRACE(c.what);
        RECT p = {PLACE(c.parent.left, wa.left, wa.right), PLACE(c.parent.top, wa.top, wa.bottom),
                  PLACE(c.parent.right, wa.left, wa.right), PLACE(c.parent.bottom, wa.top, wa.bottom)};
        // A popup without a frame has exactly the size given, with no minimum width that a caption
        // would force on it.
        HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_POPUP, p.left, p.top, p.right - p.left, p.bottom - p.top,
                                      nullptr, nullptr, nullptr, nullptr);
        HWND wnd = CreateWindowExA(0, "STATIC", "window", WS_POPUP, 1, 2, c.width, c.height, parent, nullptr, nullptr,
                                   nullptr);
        RECT check;
        GetWindowRect(parent, &check);
        // A system may limit a window larger than the screen, as in the last case; the expected
        // values would then belong to another parent.
        ASSERT_EQ(check.right - check.left, p.right - p.left) << "the platform resized the parent";
        CENTER_ON_PARENT(parent, wnd, c.offset);
        RECT r;
        GetWindowRect(wnd, &r);
        EXPECT_EQ(r.left, PLACE(c.expected.x, wa.left, wa.right));
        EXPECT_EQ(r.top, PLACE(c.expected.y, wa.top, wa.bottom));
        // Centring may only move the window, even when it is larger than the parent or the work
        // area.
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        // The parent owns the other window, so destroying it removes both before the next case.
        DestroyWindow(parent);
    }
}

} // namespace
