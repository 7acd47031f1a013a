// Text output of the command line. The program is built for the window
// subsystem, so it gets no console of its own: standard output and standard
// error are used as they are when the caller redirected them to a file or a
// pipe, and otherwise the program attaches to the console of the process
// that started it (cmd.exe, PowerShell). Started with neither, the text is
// dropped; the exit code still tells.
#include "ui.h"
#include <vector>

namespace {

struct OUTPUT_STREAM {
    HANDLE handle;
    bool console;   // written as UTF-16 with WriteConsoleW
};

OUTPUT_STREAM g_streams[2];   // 0 standard output, 1 standard error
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

void WRITE_LINE(OUTPUT_STREAM &s, const std::string &text)
{
    if (!s.handle || s.handle == INVALID_HANDLE_VALUE) return;
    std::string line;
    for (char c : text) {
        if (c == '\n') line += '\r';
        line += c;
    }
    line += "\r\n";
    DWORD done = 0;
    if (s.console) {
        // The console shows UTF-16; the program's texts are in its ANSI code
        // page, which is what the file and folder names come in.
        int n = MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), nullptr, 0);
        if (n > 0) {
            std::vector<wchar_t> wide((size_t)n);
            MultiByteToWideChar(CP_ACP, 0, line.data(), (int)line.size(), wide.data(), n);
            if (WriteConsoleW(s.handle, wide.data(), (DWORD)n, &done, nullptr)) return;
        }
    }
    WriteFile(s.handle, line.data(), (DWORD)line.size(), &done, nullptr);
}

} // namespace

void OPEN_CONSOLE_OUTPUT()
{
    const DWORD IDS[2] = { STD_OUTPUT_HANDLE, STD_ERROR_HANDLE };
    for (int i = 0; i < 2; i++) {
        HANDLE h = GetStdHandle(IDS[i]);
        if (!REDIRECTED(h)) h = PARENT_CONSOLE();
        DWORD mode = 0;
        g_streams[i].handle = h;
        g_streams[i].console = h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
    }
}

void PRINT_OUT(const std::string &text)
{
    WRITE_LINE(g_streams[0], text);
}

void PRINT_ERR(const std::string &text)
{
    WRITE_LINE(g_streams[1], text);
}
