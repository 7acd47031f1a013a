// Text output of the command line. The program is built for the window
// subsystem, so it gets no console of its own: standard output and standard
// error are used as they are when the caller redirected them to a file or a
// pipe, and otherwise the program attaches to the console of the process
// that started it (cmd.exe, PowerShell). Started with neither, the text is
// dropped; the exit code still tells.
#include "ui.h"
#include "winhelp_win.h"

namespace {

struct OutputStream {
    HANDLE handle;
    bool console;   // written as UTF-16 with WriteConsoleW
};

OutputStream g_streams[2];   // 0 standard output, 1 standard error
bool g_consoleOpened;

// A GUI program started from a console without redirection gets null
// handles, or the console's handle values without being attached to it,
// which the system then does not recognise.
bool REDIRECTED(HANDLE h)
{
    if (!h || h == INVALID_HANDLE_VALUE) return false;
    SetLastError(NO_ERROR);
    return GetFileType(h) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

HANDLE PARENT_CONSOLE()
{
    static HANDLE console = INVALID_HANDLE_VALUE;
    if (!g_consoleOpened) {
        g_consoleOpened = true;
        AttachConsole(ATTACH_PARENT_PROCESS);
        console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    }
    return console;
}

// The text is in codePage: the program's own (CP_ACP), which is what the
// file and folder names come in, or UTF-8 (the command line's arguments,
// collection names as the settings file holds them).
void WRITE_LINE(OutputStream &s, const std::string &text, UINT codePage)
{
    if (!s.handle || s.handle == INVALID_HANDLE_VALUE) return;
    std::string line;
    for (char c : text) {
        if (c == '\n') line += '\r';
        line += c;
    }
    line += "\r\n";
    DWORD done = 0;
    std::wstring wide = WIDE_TEXT(codePage, line);
    int n = (int)wide.size();
    // The console shows UTF-16.
    if (s.console && n > 0 && WriteConsoleW(s.handle, wide.data(), (DWORD)n, &done, nullptr)) return;
    // A file or a pipe gets the program's code page, without best-fit
    // characters that would show another name.
    if (codePage != CP_ACP && GetACP() != CP_UTF8 && n > 0) {
        line = NARROW_TEXT(CP_ACP, wide);
    }
    WriteFile(s.handle, line.data(), (DWORD)line.size(), &done, nullptr);
}

} // namespace

void OPEN_CONSOLE_OUTPUT()
{
    constexpr DWORD IDS[2] = { STD_OUTPUT_HANDLE, STD_ERROR_HANDLE };
    for (int i = 0; i < 2; i++) {
        HANDLE h = GetStdHandle(IDS[i]);
        if (!REDIRECTED(h)) h = PARENT_CONSOLE();
        DWORD mode = 0;
        g_streams[i].handle = h;
        g_streams[i].console = h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
    }
}

void PRINT_OUT(const std::string &text) { WRITE_LINE(g_streams[0], text, CP_ACP); }
void PRINT_ERR(const std::string &text) { WRITE_LINE(g_streams[1], text, CP_ACP); }
void PRINT_OUT_UTF8(const std::string &text) { WRITE_LINE(g_streams[0], text, CP_UTF8); }
void PRINT_ERR_UTF8(const std::string &text) { WRITE_LINE(g_streams[1], text, CP_UTF8); }
