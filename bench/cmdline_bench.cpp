// The command line against the bare platform calls over the same files, in
// one run, rounds taken in turn: /stamp (restore point included) against a
// bare open / SetFileTime / close loop, /check against one bare read of the
// folder, /restore against the bare loop, /stamp /dry-run for the record,
// and the start of the real zelvan.exe for /?. The commands run in this
// process, as the program runs them, with their output going nowhere.
// Usage: cmdline_bench [--in FOLDER] [FILES...]  (default 10000 100000)
// Under Wine each new file of a folder costs a search of the whole folder
// (it looks for another letter case of the name), so 100,000 files made
// here take most of an hour: bench/run.sh makes them from the Linux side
// first, in FOLDER (a Windows path), and they are only filled here.
#include "ui.h"
#include "bench_support.h"
#include "stamp.h"
#include "cmdline.h"
#include "filerow_win.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The calls a stamp cannot do without: the exclusive open, SetFileTime, the close.
int BARE_STAMP(const std::vector<std::string> &paths, const FILETIME &stamp)
{
    int failures = 0;
    FILETIME unchanged = {0, 0};
    for (const std::string &p : paths) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) { failures++; continue; }
        if (!SetFileTime(h, &unchanged, &unchanged, &stamp)) failures++;
        CloseHandle(h);
    }
    return failures;
}

// One read of the folder, every entry looked at.
size_t BARE_READ(const std::string &folder)
{
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return 0;
    size_t n = 0;
    do n += d.cFileName[0] != 0; while (FindNextFileA(h, &d));
    FindClose(h);
    return n;
}

int COMMAND(const std::string &arguments)
{
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nul);
    SetStdHandle(STD_ERROR_HANDLE, nul);
    int code = RUN_COMMAND_LINE(arguments);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    CloseHandle(nul);
    return code;
}

// From CreateProcess to the end of a program started with these arguments.
double START_TO_END(const std::string &exe, const char *arguments)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + exe + "\" " + arguments;
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    double t0 = SECONDS_NOW();
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(nul);
        return -1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    double t = SECONDS_NOW() - t0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(nul);
    return t;
}

void PRINT_PAIR(const char *what, const std::vector<double> &ours, const std::vector<double> &bare, double goal)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); i++) ratios.push_back(ours[i] / bare[i]);
    printf("  %-34s %8.0f ms against %8.0f ms bare; ratio median %.2f (rounds %.2f-%.2f)", what, MEDIAN(ours) * 1000,
           MEDIAN(bare) * 1000, MEDIAN(ratios), *std::min_element(ratios.begin(), ratios.end()),
           *std::max_element(ratios.begin(), ratios.end()));
    if (goal > 0) printf(", goal %.2f", goal);
    printf("\n");
}

bool RUN_SIZE(int files, int rounds, const std::string &in)
{
    std::string folder = in.empty() ? NEW_BENCH_FOLDER(("cmdline_bench_" + std::to_string(files)).c_str())
                                    : in + "\\" + std::to_string(files) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    lstrcpynA(g_settingsPath, (folder + "zelvan.ini").c_str(), sizeof g_settingsPath);
    std::vector<std::string> paths;
    std::string settings = "[Collection 1]\r\nzvName=Bench\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\n";
    for (int i = 0; i < files; i++) {
        paths.push_back(folder + "file" + std::to_string(i) + ".dat");
        settings += "F" + std::to_string(i + 1) + "=" + paths.back() + "\r\n";
    }
    if (!MAKE_BENCH_FILES(paths)) {
        fprintf(stderr, "could not create the files in %s\n", folder.c_str());
        return false;
    }
    HANDLE f = CreateFileA(g_settingsPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, settings.data(), (DWORD)settings.size(), &written, nullptr);
    CloseHandle(f);
    SYSTEMTIME local = {2004, 3, 0, 17, 5, 20, 0, 0};
    FILETIME stamp = {};
    LOCAL_STAMP_TO_FILETIME(local, stamp);

    SYSTEMTIME earlier = {2001, 1, 0, 1, 12, 0, 0, 0};
    FILETIME before = {};
    LOCAL_STAMP_TO_FILETIME(earlier, before);

    // Each round: the bare loop puts the files at an earlier time, /stamp
    // keeps that time in its restore point and stamps; /check (and the bare
    // read, in turn) find every file carrying the stamp; the dry run finds
    // nothing to change; /restore puts every file back.
    std::vector<double> bareStamp, stampRun, bareRead, checkRun, dryRun, restoreRun;
    for (int round = 0; round < rounds; round++) {
        double t0 = SECONDS_NOW();
        int failed = BARE_STAMP(paths, before);
        bareStamp.push_back(SECONDS_NOW() - t0);
        t0 = SECONDS_NOW();
        int code = COMMAND("/stamp 1");
        stampRun.push_back(SECONDS_NOW() - t0);
        if (failed || code) fprintf(stderr, "round %d: bare stamp %d failures, /stamp says %d\n", round + 1, failed, code);
        for (int side = 0; side < 2; side++) {
            bool ours = (side == 0) == (round % 2 == 1);
            size_t seen = 0;
            t0 = SECONDS_NOW();
            if (ours) code = COMMAND("/check 1");
            else seen = BARE_READ(folder);
            (ours ? checkRun : bareRead).push_back(SECONDS_NOW() - t0);
            if (ours && code) fprintf(stderr, "round %d: /check says %d\n", round + 1, code);
            if (!ours && seen < paths.size()) fprintf(stderr, "round %d: the read saw %zu entries\n", round + 1, seen);
        }
        t0 = SECONDS_NOW();
        COMMAND("/stamp 1 /dry-run");
        dryRun.push_back(SECONDS_NOW() - t0);
        t0 = SECONDS_NOW();
        code = COMMAND("/restore 1");
        restoreRun.push_back(SECONDS_NOW() - t0);
        if (code) fprintf(stderr, "round %d: /restore says %d\n", round + 1, code);
    }
    // What the single calls cost per file, measured alone.
    double p0 = SECONDS_NOW();
    for (const std::string &p : paths) GetFileAttributesA(p.c_str());
    double p1 = SECONDS_NOW();
    WIN32_FILE_ATTRIBUTE_DATA data;
    for (const std::string &p : paths) GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &data);
    double p2 = SECONDS_NOW();
    for (const std::string &p : paths) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        CloseHandle(h);
    }
    double p3 = SECONDS_NOW();
    // The parts of /check: the settings file read and parsed, the slot's
    // paths, the rows of the paths.
    double q0 = SECONDS_NOW();
    IniFile ini;
    INI_LOAD(ini, g_settingsPath);
    double q1 = SECONDS_NOW();
    CliCollection c = COLLECTION_FOR_REQUEST(ini, 1, CliRequest());
    double q2 = SECONDS_NOW();
    std::vector<PathRow> rows = ROWS_OF_PATHS(c.files.folders, c.files.names, false);
    double q3 = SECONDS_NOW();
    BARE_READ(folder);
    double q4 = SECONDS_NOW();
    BARE_READ(folder);
    double q5 = SECONDS_NOW();
    double us = 1e6 / files;
    printf("  parts of /check: settings file %.0f ms, the slot's paths %.0f ms, their rows %.0f ms (%d read, %d one by"
           " one; the bare read alone %.0f ms)\n", (q1 - q0) * 1000, (q2 - q1) * 1000, (q3 - q2) * 1000,
           g_rowLookupCounts.fromFolderRead, g_rowLookupCounts.oneByOne, (q5 - q4) * 1000);
    printf("%d files in one folder, %d rounds:\n", files, rounds);
    printf("  per file: GetFileAttributesA %.1f us, GetFileAttributesExA %.1f us, exclusive open and close %.1f us,"
           " bare loop %.1f us\n", (p1 - p0) * us, (p2 - p1) * us, (p3 - p2) * us, MEDIAN(bareStamp) * us);
    PRINT_PAIR("/stamp (restore point included)", stampRun, bareStamp, 1.25);
    PRINT_PAIR("/check against one folder read", checkRun, bareRead, 1.5);
    PRINT_PAIR("/restore against the bare loop", restoreRun, bareStamp, 1.1);
    PRINT_PAIR("/stamp /dry-run against the bare loop", dryRun, bareStamp, 0);

    for (const std::string &p : paths) DeleteFileA(p.c_str());
    DeleteFileA(g_settingsPath);
    DeleteFileA((folder + "zelvan.restore").c_str());
    RemoveDirectoryA(folder.c_str());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The yardstick of the start: this program started to do nothing.
    if (argc > 1 && strcmp(argv[1], "--nothing") == 0) return 0;
    std::vector<int> sizes;
    std::string in;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--in") == 0 && i + 1 < argc) in = argv[++i];
        else sizes.push_back(atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {10000, 100000};
    for (int files : sizes) {
        if (files <= 0 || !RUN_SIZE(files, files > 20000 ? 3 : 5, in)) return 1;
        fflush(stdout);
    }

    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string exe = self;
    exe = exe.substr(0, exe.find_last_of('\\') + 1) + "zelvan.exe";
    std::vector<double> starts, nothing, ratios;
    for (int i = 0; i < 11; i++) {
        double t = START_TO_END(exe, "/?"), n = START_TO_END(self, "--nothing");
        if (t < 0 || n < 0) {
            fprintf(stderr, "cannot start %s\n", exe.c_str());
            return 1;
        }
        starts.push_back(t);
        nothing.push_back(n);
        ratios.push_back(t / n);
    }
    printf("zelvan.exe /? from CreateProcess to its end: median %.0f ms (best %.0f ms) of %zu starts, goal under 100 ms;\n"
           "  a program of the same size that does nothing: median %.0f ms; ratio median %.2f\n",
           MEDIAN(starts) * 1000, *std::min_element(starts.begin(), starts.end()) * 1000, starts.size(),
           MEDIAN(nothing) * 1000, MEDIAN(ratios));
    return 0;
}
