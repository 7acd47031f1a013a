// The exclusive open of a file whose times are set, and the read-only mark
// taken off and put back around it.
#include "readonly.h"

namespace {

constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool PUT_MARK_BACK(const std::string &path, const ReadOnlyMark &mark)
{
    if (!mark.attributes) return true;
    // Under Wine an ordinary user who sets the read-only mark and the hidden
    // one in a single call loses the hidden one: the others go back first.
    if (mark.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        SetFileAttributesA(path.c_str(), mark.attributes & ~FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(path.c_str(), mark.attributes);
    DWORD now = GetFileAttributesA(path.c_str());
    return now != INVALID_FILE_ATTRIBUTES && (now & KEPT_ATTRIBUTES) == (mark.attributes & KEPT_ATTRIBUTES);
}

} // namespace

HANDLE OPEN_EXCLUSIVE(const std::string &path, DWORD access)
{
    HANDLE file = CreateFileA(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError(), attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileA(path.c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE OPEN_FOR_TIMES(const std::string &path, bool force, ReadOnlyMark &mark)
{
    mark.attributes = 0;
    mark.notBack = false;
    if (force) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        bool readOnlyFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
                            !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        // A mark that cannot be taken off leaves the open to fail as usual.
        if (readOnlyFile && SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
            mark.attributes = attributes;
    }
    HANDLE file = OPEN_EXCLUSIVE(path);
    if (file == INVALID_HANDLE_VALUE) mark.notBack = !PUT_MARK_BACK(path, mark);
    return file;
}

bool CLOSE_FOR_TIMES(HANDLE file, const std::string &path, const ReadOnlyMark &mark)
{
    CloseHandle(file);
    return PUT_MARK_BACK(path, mark);
}
