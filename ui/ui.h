// The window side: globals of the main window and the procedures of each ui
// file, grouped by the file that defines them. Control ids: resource.h.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <cstdint>
#include <string>
#include <vector>
#include "resource.h"
#include "textlimit.h"
#include "stamp.h"
#include "foldertree_win.h"

// The flags declared here (int32_t) hold -1 for true and 0 for false. A flag
// kept inside one file is a bool. Whether a collection loads, is stamped or
// is being added to is the busy guard's (maindlg.cpp), never a flag.

// The settings file's full path, whole however deep the program's folder is.
constexpr int SETTINGS_PATH_BUFFER = 32768;
extern char g_settingsPath[SETTINGS_PATH_BUFFER];
extern HWND g_hDlg;
extern HWND g_hTooltip;
extern HWND g_hFileList;
extern WNDPROC g_oldListProc;
extern int32_t g_changesPending;
extern int32_t g_currentCollection;
extern int32_t g_sortDescending;
extern HFONT g_infoFont;
extern WNDPROC g_oldInfoTextProc;

// The title of every question the program asks.
constexpr char MESSAGE_TITLE[] = "Tevo Zelvane message";
// The question before unsaved edits would be dropped (a load, a close).
constexpr char SAVE_QUESTION[] = "Save recent changes?";

/* dialog.cpp: the dialog builder and the message loop */
typedef INT_PTR (CALLBACK *DialogProc)(HWND, UINT, WPARAM, LPARAM);
enum ControlKind { K_PUSHBUTTON, K_CHECKBOX, K_FRAME, K_LABEL, K_TEXTBOX, K_LISTBOX };
HWND NEW_DIALOG(HWND owner, const char *title, int x, int y, int width, int height, DWORD style, DWORD exStyle);
HWND ADD_CONTROL(ControlKind kind, HWND dlg, int id, const char *caption, int x, int y, int width, int height,
                 DWORD style, DWORD exStyle);
HWND ADD_CONTROL(const char *className, HWND dlg, int id, const char *caption, int x, int y, int width, int height,
                 DWORD style, DWORD exStyle);
void RUN_MODAL(HWND dlg, DialogProc proc);
// The first steps of RUN_MODAL (procedure called and recorded, owner
// disabled, dialog shown) without its loop, for callers that pump themselves.
void BEGIN_MODAL(HWND dlg, DialogProc proc);
void END_MODAL(HWND dlg);
void PUMP_MESSAGE();
void SET_CONTROL_COLORS(HWND dlg, int id, COLORREF text, COLORREF back);
// Dialog units to pixels through the dialog's own font (the one made for
// its DPI, after a change of DPI).
RECT DIALOG_RECT(HWND dlg, int x, int y, int width, int height);
HFONT DIALOG_FONT(HWND dlg);
// The dialog base units of a font as the dialog manager takes them: the
// average width of the 52 letters, rounded, and the font's height.
void FONT_DIALOG_UNITS(HFONT font, int &baseX, int &baseY);

/* dpi.cpp: sizes for the DPI a window is shown at */
// The window's DPI (per monitor where Windows tells it, else the screen's).
UINT WINDOW_DPI(HWND wnd);
int SCALED(int pixelsAt96, UINT dpi);
int METRIC_FOR_DPI(int index, UINT dpi);
BOOL ADJUST_WINDOW_RECT(RECT *r, DWORD style, DWORD exStyle, UINT dpi);
// A font of the system's metrics (given at the system's DPI) made for dpi.
void SCALE_FONT_TO_DPI(LOGFONTA &font, UINT dpi);
// The icon group's big and small icons at their sizes for dpi (the window's,
// and the new one at a change of DPI). DROP_WINDOW_ICONS at its WM_DESTROY.
void SET_WINDOW_ICONS(HWND wnd, HINSTANCE instance, const char *name, UINT dpi);
void DROP_WINDOW_ICONS(HWND wnd);

/* startup.cpp: building the main window */
int32_t INIT_COMMON_CONTROLS(DWORD classes);
void LOCATE_SETTINGS_FILE();
// The main dialog built hidden: its controls and list view, all but the
// collection list, Information and Exit disabled, the 50 names listed. The
// tooltips follow on TOOLTIP_TIMER, once the window has been painted.
HWND CREATE_MAIN_WINDOW(HINSTANCE instance);
constexpr UINT_PTR TOOLTIP_TIMER = 1;
// The nine tooltips of the main window, registered in their order.
void ADD_MAIN_TOOLTIPS();
int32_t ADD_TOOLTIP(HWND control, const char *text);
int32_t OUTER_WIDTH_UNITS(HWND dlg);

/* maindlg.cpp: events and state of the main window */
INT_PTR CALLBACK MAINDLG_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// The question before closing: 1 when the window must stay open (Cancel),
// 0 when closing may go on.
int32_t ASK_SAVE_CHANGES();
void SET_CURRENT_TIME(int32_t which);
void UPDATE_CONTROLS();
// Shows that the settings file could not be written (the edits stay pending).
void REPORT_SAVE_FAILURE();
// The busy guard: between BEGIN_BUSY and its END_BUSY (they nest) the
// collection on show is being rebuilt or stamped, and MAINDLG_PROC lets no
// command act on it. Commands that act on the collection are ignored; edits
// already made in a control count once the outermost END_BUSY is reached,
// and a close request or a change of selection is carried out then.
// Each BEGIN_BUSY says what it is up for: a load (the program's own changes
// of the controls are no edits then), a stamp and an add (the wait cursor
// shows over the window), or anything else that keeps commands off.
enum BusyWith { BUSY_HOLDING, BUSY_LOADING, BUSY_STAMPING, BUSY_ADDING };
void BEGIN_BUSY(BusyWith what = BUSY_HOLDING);
void END_BUSY();
int32_t IS_BUSY();   // nonzero while a BEGIN_BUSY has no END_BUSY yet
bool IS_BUSY_WITH(BusyWith what);   // a BEGIN_BUSY(what) has no END_BUSY yet
// An edit of the collection on show: the changes are pending, Save changes
// is enabled. Every edit goes through here.
void MARK_CHANGED();

/* collections.cpp: collections between the settings file and the window */
void LOAD_COLLECTION_NAMES();
int32_t LOAD_COLLECTION(int32_t index);     // nonzero when the slot was loaded
int32_t SAVE_COLLECTION(int32_t index);     // nonzero when the settings file was written
// The rows of folders[i] + names[i] built afresh from the disk, shown, and
// the controls recomputed: a load and the reload after stamping.
void REBUILD_FILE_ROWS(const std::vector<std::string> &folders, const std::vector<std::string> &names);
// The same for full paths (the rows on show after a stamp or a Restore).
void REBUILD_ROWS_OF_PATHS(const std::vector<std::string> &paths);

/* filelistview.cpp: the virtual file list view */
void SETUP_FILE_LIST(HWND list);
void SIZE_FILE_LIST_COLUMNS();   // each column its share of the list's width (a change of DPI)
void FILE_CELL_TEXT(NMLVDISPINFOA *info);
void SORT_FILE_LIST(int32_t field);
void REMOVE_SELECTED_FILES();
LRESULT CALLBACK LISTVIEW_PROC(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR SHOW_PROPERTIES(const std::string &path, HWND owner);
void SET_ITEM_COUNT(HWND list, int32_t count, DWORD flags);
int32_t SELECTED_COUNT(HWND list);
UINT ITEM_STATE(HWND list, int32_t index, UINT mask);
// Item count set, list invalidated without erasing and repainted at once.
void REFRESH_FILE_LIST(DWORD flags);
// No row selected or focused: rows built anew are other files than the
// rows the selection named.
void CLEAR_SELECTION();

/* lostnames.cpp: names the code page cannot hold (a system without UTF-8 for the program) */
struct SlotRecord;
// Paths of the record the code page cannot hold take their short form, or
// leave the record and join refused.
void RESOLVE_LOST_PATHS(SlotRecord &rec, std::vector<std::wstring> &refused);
// True when a name the system gave holds a character the code page lost.
bool NAME_WAS_LOST(const std::string &name);
// The short name of the one file of folder whose name reads as lostName, or
// "" (none, two alike, or no short name the code page holds); shown gets
// the file's path as it is best known.
std::string SHORT_NAME_OF_LOST(const std::string &folder, const std::string &lostName, std::wstring &shown);
// Names of an open-file dialog result (one path, or a folder and names)
// that the code page lost take their short form or go to refused; false
// when nothing is left to add.
bool KEEP_FINDABLE_NAMES(std::vector<std::string> &fields, std::vector<std::wstring> &refused);
// One box naming the files left out.
void REPORT_LOST_NAMES(const std::vector<std::wstring> &names);

/* addfiles.cpp: the Add files command */
void ADD_FILES(HWND owner);
int32_t OPEN_FILE_DIALOG(HWND owner, const std::string &title, std::string &fileName, const std::string &initialDir,
                         const std::string &filter, const std::string &defExt, DWORD &flags);
extern "C" __declspec(dllexport) UINT_PTR CALLBACK OPENCOMMDLG_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
int32_t IS_WIN2000_OR_LATER();

/* addpaths.cpp: paths and folder trees added to the collection on show */
// Each path added as Add files adds a file, a folder with its tree under
// `choices`; with no collection on show the paths wait for the first one
// picked. Folders that could not be read, paths not found and paths too
// long are named in one box at the end.
void ADD_PATHS(const std::vector<std::string> &paths, const TreeChoices &choices);
// The paths given on the command line: those there wait for the first
// collection picked, the others are named in a box once the window shows.
constexpr UINT WM_MISSING_PATHS = WM_APP + 1;
void WAIT_FOR_COLLECTION(const std::vector<std::string> &paths);
void REPORT_MISSING_PATHS();
// After a collection is picked: the paths waiting are added to it.
void ADD_WAITING_PATHS();
// While a tree is added: sets the wait cursor and returns 1 (WM_SETCURSOR).
int32_t ADDING_CURSOR();

/* dropfiles.cpp: files and folders dropped on the main window */
void ON_DROP_FILES(HDROP drop);

/* addfolder.cpp: "Add a folder..." of the file list's menu */
// The folder the picker opens in: the one picked last, else (empty) the current one.
extern std::string g_lastPickedFolder;
// The folder picker, then the choices of the Add a folder dialog, then the tree added.
void ADD_A_FOLDER();
// The choices asked for the picked folder; false when cancelled.
bool ASK_FOLDER_CHOICES(const std::string &folder, TreeChoices &choices);
INT_PTR CALLBACK ADDFOLDER_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

/* infodlg.cpp: the Information dialog */
void SHOW_INFORMATION(HWND owner);
INT_PTR CALLBACK INFODLG_PROC(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK INFOTEXT_PROC(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
void CENTER_ON_PARENT(HWND parent, HWND wnd, int32_t offset);
std::string HELP_TEXT();

/* stamping.cpp: the Stamp files command (the engine itself: stamp/stamp.h) */
void STAMP_COLLECTION();
// The pickers' date with the time picker's hour, minute and second.
SYSTEMTIME PICKER_STAMP();
// One file stamped by the engine's run with the pickers' date and time,
// reported in a box when it cannot be changed; nonzero when its times were
// set.
int32_t STAMP_FILE(const std::string &path, int32_t setCreated);
// While a stamp runs: sets the wait cursor and returns 1 (WM_SETCURSOR).
int32_t STAMP_CURSOR();
// Lets the queued messages through for a moment, so the window paints.
void LET_MESSAGES_THROUGH();

/* console.cpp: text output of the command line */
void OPEN_CONSOLE_OUTPUT();
void PRINT_OUT(const std::string &text);   // one line (or lines) on standard output
void PRINT_ERR(const std::string &text);   // on standard error
void PRINT_OUT_UTF8(const std::string &text);   // the same for texts in UTF-8
void PRINT_ERR_UTF8(const std::string &text);

/* commands.cpp: the command line's commands */
// -1 when the arguments ask for the window; otherwise the command has run
// and this is the process's exit code.
// The arguments in UTF-8, read wide: in a legacy code page the ANSI command
// line would hold "?" for every character the page cannot carry.
int32_t RUN_COMMAND_LINE(const std::string &arguments);
// The process's arguments after the program's name, in UTF-8.
std::string COMMAND_LINE_ARGUMENTS();
// Before the program moves into its own folder: relative paths given on the
// command line are taken from the folder it was started in.
void REMEMBER_CALLER_FOLDER();
// A path given on the command line (UTF-8) as a full path, a relative one
// taken from the folder the program was started in.
std::string FULL_PATH_FROM_CALLER(const std::string &given);

/* restoring.cpp: restore points, Restore and the file list's context menu */
constexpr UINT IDM_RESTORE_TIMES = 40001, IDM_SELECT_CHANGED = 40002, IDM_ADD_FOLDER = 40003;
// Before a stamp's first file: the restore point of the selected collection,
// kept in `taken` (slot 0 when none was written); when it cannot be written,
// asks whether to stamp anyway. False: stamp nothing.
struct RestorePoint;
bool TAKE_RESTORE_POINT(const std::vector<std::string> &paths, const SYSTEMTIME &local, int32_t setCreated,
                        RestorePoint &taken);
int32_t HAS_RESTORE_POINT(int32_t index);
// The lock of the selected collection's stamps and restores (see
// LOCK_COLLECTION); while another copy holds it the summary line says so and
// the window keeps painting. Released with UNLOCK_COLLECTION.
void *LOCK_COLLECTION_ON_SHOW();
// Restore for the selected collection: the question, the boxes, the rows reloaded.
void RESTORE_COLLECTION_ON_SHOW();
// Selects the rows whose files differ from the stamp the pickers show.
void SELECT_CHANGED_SINCE_STAMP();
// The context menu at `where` (screen coordinates, or -1 from the keyboard).
void SHOW_FILE_LIST_MENU(HWND list, LPARAM where);
// The file list's messages that open its context menu; nonzero when taken.
int32_t FILE_LIST_MENU_MESSAGE(HWND list, UINT msg, WPARAM wp, LPARAM lp);
