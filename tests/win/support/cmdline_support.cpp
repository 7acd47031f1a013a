// The command line run in-process with its output caught in files.
#include "cmdline_support.h"
#include "harness.h"

namespace {

// Sharing reads only lets a reader in but keeps other writers out, and CREATE_ALWAYS empties a
// file left under the same name.
HANDLE OUTPUT_FILE(const std::string &path)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
}

} // namespace

COMMAND_RUN RUN_IN_PROCESS(const std::string &folder, const std::string &arguments)
{
    // The settings path travels in this global, which keeps its new value after the run.
    lstrcpynA(g_settingsPath, (folder + "zelvan.ini").c_str(), sizeof g_settingsPath);
    std::string outPath = folder + "~out.txt", errPath = folder + "~err.txt";
    HANDLE out = OUTPUT_FILE(outPath), err = OUTPUT_FILE(errPath);
    HANDLE keptOut = GetStdHandle(STD_OUTPUT_HANDLE), keptErr = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    COMMAND_RUN run;
    run.exitCode = RUN_COMMAND_LINE(arguments);
    // The handles belong to the whole process, so they are put back before the files close; later
    // output would otherwise go to closed handles.
    SetStdHandle(STD_OUTPUT_HANDLE, keptOut);
    SetStdHandle(STD_ERROR_HANDLE, keptErr);
    // DeleteFileA below fails while a handle opened without delete sharing is still open.
    CloseHandle(out);
    CloseHandle(err);
    run.out = READ_BYTES(outPath);
    run.err = READ_BYTES(errPath);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return run;
}
