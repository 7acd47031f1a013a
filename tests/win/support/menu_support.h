// For the tests of the file list's context menu: the menu requested as a
// user would (right button, Shift+F10, the menu key), and every popup menu
// that opens recorded and answered with the keys a user presses.
#pragma once
#include "harness.h"
#include <string>
#include <vector>

struct MENU_SEEN {
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
};
// The popup menus seen since the test emptied the list, and the item the
// next one is answered with (0 the first; -1 closes it with Esc).
extern std::vector<MENU_SEEN> g_menus;
extern int g_menuPick;
// Records and answers every popup menu this thread opens from now on.
void WATCH_MENUS();

enum OPENED_BY { RIGHT_BUTTON, SHIFT_F10, MENU_KEY };
// Posts the input that asks the file list for its menu; Shift+F10 leaves
// Shift held (SET_SHIFT(false) after the input is delivered).
void POST_MENU_REQUEST(OPENED_BY how);
// Asks for the menu, answers it with pick and delivers everything.
void OPEN_MENU(OPENED_BY how, int pick);
