// The yardstick of the start-up benchmark: the least a program can do to
// show a dialog. One in-memory dialog template (the main window's caption,
// styles, size and font), no controls, the program's own resources (so the
// same manifest and common controls version), shown until it is closed.
#include <windows.h>
#include <vector>

static INT_PTR CALLBACK MINIMAL_PROC(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_CLOSE) { DestroyWindow(dlg); return TRUE; }
    if (msg == WM_DESTROY) { PostQuitMessage(0); return TRUE; }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE *d = (DLGTEMPLATE *)t.data();
    d->style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_SETFONT | DS_3DLOOK;
    d->cx = 398;
    d->cy = 199;
    t.push_back(0);   // no menu
    t.push_back(0);   // the standard dialog class
    for (const char *c = "Minimal dialog"; ; ++c) { t.push_back((WORD)(unsigned char)*c); if (!*c) break; }
    t.push_back(8);
    for (const char *c = "MS Sans Serif"; ; ++c) { t.push_back((WORD)(unsigned char)*c); if (!*c) break; }
    HWND dlg = CreateDialogIndirectParamA(instance, (DLGTEMPLATE *)t.data(), nullptr, MINIMAL_PROC, 0);
    ShowWindow(dlg, SW_SHOW);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(dlg, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
