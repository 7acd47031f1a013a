/*
 * Opens a modal dialog and works it from a thread timer, whose ticks the dialog's own message loop
 * delivers while the opening call blocks. DRIVE_MODAL keeps the run in a DRIVER on its stack and
 * publishes it through g_driver, where the timer and the activation hook find it. A tick checks
 * the deadline first, then looks for the dialog, then checks the activation, and only then runs a
 * step. The click, key and command steps post their messages, so they return before the dialog has
 * handled them.
 */
#include "dialogs_support.h"
#include "harness.h"
#include <memory>

namespace {

enum { TICK_MS = 20, GRACE_MS = 2000 };

struct DRIVER {
    std::string title;
    std::vector<DIALOG_STEP> steps;
    DRIVE_RESULT result;
    DWORD deadline;
    bool watchActivation;
    bool cancelPosted = false;
    bool closing = false;
    int waitedForFront = 0;
};

DRIVER *g_driver;
HHOOK g_activationHook;

// The tick count wraps to 0 after about 49.7 days, and the signed difference still orders moments
// less than 2^31 ms apart. With moment 0xFFFFFFF0 and now 0x10 the difference is 32, so the moment
// has passed.
bool AFTER(DWORD now, DWORD moment) { return (LONG)(now - moment) >= 0; }

// The timeout and the disturbance both cancel through here, so the dialog gets one Cancel
// whichever comes first.
void CANCEL_ONCE(DRIVER &d, HWND w)
{
    if (d.cancelPosted) return;
    d.cancelPosted = true;
    PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Past the deadline: first the polite way (Cancel), then by force.
void CLOSE_BY_FORCE(DRIVER &d, DWORD now)
{
    // The deadline is checked before the dialog is looked up, so a window that no tick has picked
    // up yet is searched for here.
    HWND w = d.result.dialog ? d.result.dialog : FIND_THREAD_WINDOW(d.title);
    if (!w || !IsWindow(w)) return;
    d.result.timedOut = true;
    if (!d.cancelPosted) { CANCEL_ONCE(d, w); return; }
    // A Cancel posted earlier for a disturbance counts as the polite try; force still waits until
    // 2000 ms after the deadline.
    if (AFTER(now, d.deadline + GRACE_MS)) {
        EndDialog(w, 0);
        DestroyWindow(w);
    }
}

void DISTURBED(DRIVER &d)
{
    if (d.result.disturbed || !d.result.dialog || !IsWindow(d.result.dialog)) return;
    d.result.disturbed = true;
    CANCEL_ONCE(d, d.result.dialog);
}

// The activation going to a window of another program between two ticks
// (closing the dialog hands it to the owner, a window of this thread).
bool LOST_TO_OTHERS(const CWPSTRUCT &c)
{
    if (c.message != WM_ACTIVATE || LOWORD(c.wParam) != WA_INACTIVE) return false;
    HWND next = (HWND)c.lParam;
    // On deactivation lParam names the window being activated and may be null; null counts as a
    // loss.
    return !next || GetWindowThreadProcessId(next, nullptr) != GetCurrentThreadId();
}

// The hook sees the messages sent to each window of the thread and stays installed after the run
// that set it, so it first checks that a watched run is active and that the message is for its
// dialog.
LRESULT CALLBACK ACTIVATION_WATCH(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *c = (const CWPSTRUCT *)lp;
    DRIVER *d = g_driver;
    if (code == HC_ACTION && d && d->watchActivation && c->hwnd == d->result.dialog && !d->cancelPosted) {
        // Once closing, the activation leaves it as it should.
        if (c->message == WM_CLOSE || c->message == WM_DESTROY) d->closing = true;
        if (!d->closing && LOST_TO_OTHERS(*c)) DISTURBED(*d);
    }
    return CallNextHookEx(g_activationHook, code, wp, lp);
}

void CALLBACK TICK(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_driver) return;
    DRIVER &d = *g_driver;
    DWORD now = GetTickCount();
    if (AFTER(now, d.deadline)) { CLOSE_BY_FORCE(d, now); return; }
    if (!d.result.dialog) {
        d.result.dialog = FIND_THREAD_WINDOW(d.title);
        if (!d.result.dialog) return;
    }
    if (d.result.disturbed || !IsWindow(d.result.dialog)) return;
    // Before the first step, the first tick that finds the dialog inactive brings it forward and
    // the following ones wait; the eleventh such tick gives up as disturbed. Once a step has
    // succeeded, one inactive tick is enough.
    if (d.watchActivation && GetActiveWindow() != d.result.dialog) {
        // Shown while another program was in front: brought forward once, as
        // a user would click on it. Lost after the steps began: disturbed.
        if (d.result.stepsDone == 0 && d.waitedForFront++ == 0) SetForegroundWindow(d.result.dialog);
        else if (d.result.stepsDone > 0 || d.waitedForFront > 10) DISTURBED(d);
        return;
    }
    // WM_TIMER is retrieved only when no posted message is waiting, so input posted by one step
    // leaves the queue before the next step runs.
    if (d.result.stepsDone < d.steps.size()) {
        // A step may pump or open windows of its own: never run two at once.
        static bool busy;
        if (busy) return;
        busy = true;
        if (d.steps[d.result.stepsDone](d.result.dialog)) d.result.stepsDone++;
        busy = false;
    }
}

BOOL CALLBACK MATCH_TITLE(HWND w, LPARAM lp)
{
    // The pair carries the wanted title in and the window found out; FALSE ends the enumeration at
    // the first match.
    auto *want = (std::pair<const std::string *, HWND> *)lp;
    if (IsWindowVisible(w) && WINDOW_TEXT(w) == *want->first) { want->second = w; return FALSE; }
    return TRUE;
}

// The focus is looked up when the step runs, not when it is made, and GetFocus sees only windows
// of the calling thread.
HWND TARGET(HWND dlg, int id) { return id ? GetDlgItem(dlg, id) : GetFocus(); }

} // namespace

HWND FIND_THREAD_WINDOW(const std::string &title)
{
    std::pair<const std::string *, HWND> want(&title, nullptr);
    EnumThreadWindows(GetCurrentThreadId(), MATCH_TITLE, (LPARAM)&want);
    return want.second;
}

DRIVE_RESULT DRIVE_MODAL(const std::string &title, const std::vector<DIALOG_STEP> &steps,
                         const std::function<void()> &open, DWORD timeoutMs, bool watchActivation)
{
    DRIVER d;
    d.title = title;
    d.steps = steps;
    d.deadline = GetTickCount() + timeoutMs;
    d.watchActivation = watchActivation;
    // The outer run is restored at the end, so open() or a step may itself drive another dialog.
    DRIVER *outer = g_driver;
    g_driver = &d;
    if (watchActivation && !g_activationHook)
        g_activationHook = SetWindowsHookExA(WH_CALLWNDPROC, ACTIVATION_WATCH, nullptr, GetCurrentThreadId());
    // Without a window SetTimer makes up its own id, and KillTimer needs that returned value.
    UINT_PTR timer = SetTimer(nullptr, 0, TICK_MS, TICK);
    open();
    KillTimer(nullptr, timer);
    g_driver = outer;
    return d.result;
}

DRIVE_RESULT DRIVE_MODAL_UNDISTURBED(const std::string &title, const MAKE_STEPS &makeSteps,
                                     const std::function<void()> &open, DWORD timeoutMs, int attempts)
{
    // Steps are made anew for each attempt because they can hold state, such as the count in
    // WAIT_TICKS. If every attempt is disturbed, the last result is returned with disturbed still
    // set.
    DRIVE_RESULT r;
    for (int i = 1; i <= attempts; i++) {
        r = DRIVE_MODAL(title, makeSteps(), open, timeoutMs, true);
        r.attempts = i;
        // The pause grows with the attempt and differs by process: for process id 1000 the
        // remainder is 6, so the first pause is 100 + 180 = 280 ms.
        if (!r.disturbed) break;
        // Let the other programs' windows settle, each program at its own pace.
        Sleep(100 * i + GetCurrentProcessId() % 7 * 30);
    }
    return r;
}

DIALOG_STEP POST_CLICK(int id)
{
    return [id](HWND dlg) {
        HWND b = GetDlgItem(dlg, id);
        RECT r;
        GetClientRect(b, &r);
        // Mouse messages take client coordinates, so a button of 80 by 24 is hit at 40, 12.
        LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        PostMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(b, WM_LBUTTONUP, 0, at);
        return true;
    };
}

DIALOG_STEP POST_KEY(int id, UINT vk, bool alt)
{
    return [id, vk, alt](HWND dlg) {
        HWND w = TARGET(dlg, id);
        // Bit 29 of lParam says that Alt is held. The 1 added below is the repeat count, and bits
        // 30 and 31 mark a key that was down and is now released.
        LPARAM flags = alt ? (1 << 29) : 0;
        UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
        if (alt) PostMessageA(w, WM_SYSKEYDOWN, VK_MENU, 1 | flags);
        PostMessageA(w, down, vk, 1 | flags);
        // Posted keys leave the keyboard state alone, so the character an
        // Alt+letter makes is posted too.
        if (alt && vk >= 'A' && vk <= 'Z') PostMessageA(w, WM_SYSCHAR, vk - 'A' + 'a', 1 | flags);
        PostMessageA(w, up, vk, 1 | flags | (1u << 30) | (1u << 31));
        if (alt) PostMessageA(w, WM_KEYUP, VK_MENU, 1 | (1u << 30) | (1u << 31));
        return true;
    };
}

DIALOG_STEP POST_COMMAND(int id)
{
    return [id](HWND dlg) {
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg, id));
        return true;
    };
}

DIALOG_STEP WAIT_TICKS(int n)
{
    // The count is shared by the copies that std::function makes of the step. WAIT_TICKS(3)
    // returns false, false, then true; 0 or 1 passes on the first tick.
    auto left = std::make_shared<int>(n);
    return [left](HWND) { return --*left <= 0; };
}

HWND NAME_EDIT(HWND dlg)
{
    const int FILE_NAME_COMBO = 1148, FILE_NAME_EDIT = 1152;   // cmb13 and edt1 of the open dialog
    if (HWND e = GetDlgItem(dlg, FILE_NAME_EDIT)) return e;
    HWND w = GetDlgItem(dlg, FILE_NAME_COMBO);
    // Goes down through first children until it meets an Edit or a window without children. The
    // result is null when the dialog has neither id.
    for (HWND inner; w && (inner = FindWindowExA(w, nullptr, nullptr, nullptr)) != nullptr;) {
        char cls[32] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (lstrcmpiA(cls, "Edit") == 0) break;
        w = inner;
    }
    return w;
}
