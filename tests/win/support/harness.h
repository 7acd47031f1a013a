// Drives the program's real windows in-process under Wine: starts the main
// window on a settings file in a fresh folder, pumps its messages, clicks,
// types and posts the notifications the controls would send, and answers
// every message box from a CBT hook, recording what each one said, its
// buttons, its icon and its owner.
#pragma once
#include "ui.h"
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct SEEN_BOX {
    std::string caption, text;
    int answer;        // the button pressed
    bool expected;     // false: no answer was queued for it
    HWND owner;
    UINT buttons;      // MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, ... as the box shows them
    UINT icon;         // MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONHAND, MB_ICONASTERISK or 0
};

// Answers queued for the next message boxes, in order; a box with none
// queued is answered with Cancel (or No, or OK) and recorded unexpected. A
// queued answer is pressed only if the box has that button: otherwise the
// test fails and the box gets the fallback answer.
extern std::deque<int> g_boxAnswers;
extern std::vector<SEEN_BOX> g_boxesSeen;
void ANSWER_BOXES_WITH(std::initializer_list<int> answers);
// Called for each box as it opens, before its answer is taken from the queue
// (so it may still queue one), when set; reset by START_MAIN_WINDOW.
extern std::function<void(const SEEN_BOX &)> g_whileBoxOpen;
// "MB_YESNO | MB_ICONQUESTION", for messages.
std::string BOX_STYLE_TEXT(UINT buttons, UINT icon);
// The box's buttons and icon are these.
::testing::AssertionResult BOX_IS(const SEEN_BOX &box, UINT buttons, UINT icon);

// The program itself, zelvan.exe of the build (beside the test program or in
// the build folder ZELVAN_BUILD names).
std::string ZELVAN_EXE();
// Starts a copy of this test program with no arguments (creationFlags as
// CreateProcess takes them); its child part, run before main, is chosen by
// the environment variables the caller has set. False when it cannot start.
bool START_SELF(PROCESS_INFORMATION &pi, DWORD creationFlags = 0);

// A fresh empty folder under the Wine temp folder, ending in "\".
std::string NEW_TEST_FOLDER();
void WRITE_BYTES(const std::string &path, const std::string &bytes);
std::string READ_BYTES(const std::string &path);
bool FILE_EXISTS(const std::string &path);

// Builds the main window with its settings file in folder (settingsText is
// written there first unless null) and starts it as RUN_MODAL would.
void START_MAIN_WINDOW(const std::string &folder, const char *settingsText = nullptr);
void CLOSE_MAIN_WINDOW();
// Delivers every queued message (as RUN_MODAL does) until the queue is empty.
void PUMP();

HWND ITEM(int id);
std::string WINDOW_TEXT(HWND w);
std::string TEXT_OF(int id);
bool ENABLED(int id);
void CLICK(int id);                         // BM_CLICK: nothing happens on a disabled button
void SELECT_SLOT(int index);                // as a user's click on an entry of the collection list
void TYPE_TEXT(int id, const std::string &text);   // WM_CHAR per character
void SET_PICKER(int id, const SYSTEMTIME &t);      // value set and DTN_DATETIMECHANGE sent
SYSTEMTIME PICKER(int id);
void PRESS_KEY(HWND target, UINT vk, bool alt = false);   // posted key down and up, then pumped
void SET_SHIFT(bool down);                   // this thread's key state: Shift held or not
void SELECT_ROWS(std::initializer_list<int> rows);
void NOTIFY_LIST(UINT code, int item = -1, int subItem = -1);   // a list view notification
std::string SLOT_ENTRY(int index);
// Held open by "another program" without write or delete sharing, the
// settings file can still be read but not replaced: an honest unwritable
// file under Wine, where root replaces even a read-only one.
HANDLE HOLD_SETTINGS_FILE();
// The text of the box that says a save failed.
std::string SAVE_FAILURE_TEXT();
SYSTEMTIME MAKE_TIME(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);

// One test of the main window: a fresh folder at set-up; at tear-down,
// however the test ended (a failed ASSERT included), the window closed and
// the folder removed with everything the test put in it.
class MainWindowTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override;
    void TearDown() override;
    // A file folder + name holding bytes; returns its full path.
    std::string MAKE_FILE(const std::string &name, const std::string &bytes = "");
};
template <class PARAM>
class MainWindowTestWithParam : public MainWindowTest, public ::testing::WithParamInterface<PARAM> {};
// The folder of the MainWindowTest that runs, for helpers outside the fixture.
extern std::string g_testFolder;
// Removes a folder and everything in it.
void REMOVE_TREE(const std::string &folder);
// A new file of the given length (left sparse); returns its path.
std::string MAKE_SIZED_FILE(const std::string &path, uint64_t size = 0);
