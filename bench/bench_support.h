// What the benchmarks share: a clock, the median of a few runs, a drain of
// the main window's message queue, a fresh folder of small files, and a
// whole file read and written. Header-only: each benchmark is one
// program of one source file.
#pragma once
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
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

// "  what: median m, range lo-hi", one line.
inline void PRINT_RANGE(const char *what, const std::vector<double> &v)
{
    double lo = v[0], hi = v[0];
    for (double x : v) lo = x < lo ? x : lo, hi = x > hi ? x : hi;
    printf("  %s: median %.2f, range %.2f-%.2f\n", what, MEDIAN(v), lo, hi);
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

// A new folder in the temporary folder, named for the benchmark and the
// process; its path ends in a backslash.
inline std::string NEW_BENCH_FOLDER(const char *bench)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%s%s_%lu\\", base, bench, (unsigned long)GetCurrentProcessId());
    CreateDirectoryA(name, nullptr);
    return name;
}

// Creates each file with five bytes; false when one cannot be created.
inline bool MAKE_BENCH_FILES(const std::vector<std::string> &paths)
{
    for (const std::string &p : paths) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        WriteFile(h, "bench", 5, &written, nullptr);
        CloseHandle(h);
    }
    return true;
}

inline std::string READ_ALL(const std::string &path)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

inline bool WRITE_ALL(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}
