// Drives a modal dialog from inside its own message loop: a thread timer
// waits for the dialog to appear, then performs one step per tick, and
// closes whatever is still open after a deadline so a failing test ends.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

// A step gets the dialog and returns false to be tried again on the next tick.
typedef std::function<bool(HWND)> DIALOG_STEP;
typedef std::function<std::vector<DIALOG_STEP>()> MAKE_STEPS;

struct DRIVE_RESULT {
    HWND dialog = nullptr;     // the dialog the steps ran on, 0 if it never appeared
    size_t stepsDone = 0;
    bool timedOut = false;     // the deadline closed the dialog
    bool disturbed = false;    // the dialog lost the activation: cancelled, steps stopped
    int attempts = 1;
};

// Calls open(), which runs a modal dialog of this thread titled title, and
// performs the steps on that dialog while open() waits for it to close.
// With watchActivation, a dialog that is not (or no longer) the active
// window while its steps run is cancelled at once and reported disturbed.
DRIVE_RESULT DRIVE_MODAL(const std::string &title, const std::vector<DIALOG_STEP> &steps,
                         const std::function<void()> &open, DWORD timeoutMs = 15000, bool watchActivation = false);

// Windows of other test programs on the same display take the activation
// (and with it the focus and mouse capture) when they appear. Steps that
// rely on the focus run again on a new opening until one run is undisturbed.
DRIVE_RESULT DRIVE_MODAL_UNDISTURBED(const std::string &title, const MAKE_STEPS &makeSteps,
                                     const std::function<void()> &open, DWORD timeoutMs = 8000, int attempts = 10);

// Steps that act as the user would, through posted input.
DIALOG_STEP POST_CLICK(int id);                             // mouse down and up on a button
DIALOG_STEP POST_KEY(int id, UINT vk, bool alt = false);    // to the control id (0: the focus)
DIALOG_STEP POST_COMMAND(int id);                           // WM_COMMAND as a button click sends it
DIALOG_STEP WAIT_TICKS(int n);                              // lets n ticks pass

// The visible top-level window of this thread with this caption, or 0.
HWND FIND_THREAD_WINDOW(const std::string &title);

// The edit control of the open-file dialog's file name box (an edit, or a
// combo box with an edit inside, depending on the system).
HWND NAME_EDIT(HWND dlg);
