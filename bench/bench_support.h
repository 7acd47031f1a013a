// What the benchmarks share: a clock, the median of a few runs, and a drain
// of the main window's message queue. Header-only: each benchmark is one
// program of one source file.
#pragma once
#include <windows.h>
#include <algorithm>
#include <vector>

inline double SECONDS_NOW()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

inline double MEDIAN(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Delivers every queued message as the program's own loop would.
inline void DRAIN_MESSAGES(HWND dlg)
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageA(dlg, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}
