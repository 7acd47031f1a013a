// Loading and saving the settings file on POSIX systems (native builds and
// tests). A save never leaves a half-written settings file: the text goes to
// a temporary file of this process in the same folder, reaches the disk, and
// then takes the old file's place in one rename. The file a symbolic link
// points to is the one saved; it keeps its mode, its owner where allowed and
// its other hard links. Copies take turns through a lock on the folder.
#include "ini.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int WRITE_ALL(int fd, const std::string &s)
{
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        done += (size_t)n;
    }
    return 1;
}

// The file itself when path is a symbolic link; a missing file stays as named.
std::string TARGET_PATH(const char *path)
{
    char *real = realpath(path, nullptr);
    if (!real) return path;
    std::string t = real;
    free(real);
    return t;
}

std::string FOLDER_OF(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void SYNC_FOLDER(const std::string &path)
{
    int dfd = open(FOLDER_OF(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

bool WRITE_FILE(const std::string &path, int flags, mode_t mode, const std::string &text, const struct stat *like)
{
    int fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return false;
    if (like) {
        // The umask must not widen or narrow the kept mode.
        if (fchown(fd, like->st_uid, like->st_gid) != 0) { /* only root may give a file away */ }
        fchmod(fd, like->st_mode & 07777);
    }
    bool ok = WRITE_ALL(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok;
}

void STAMP_FROM(const struct stat &st, IniStamp &stamp)
{
    stamp.exists = true;
    stamp.size = (uint64_t)st.st_size;
    stamp.writeTime = (uint64_t)st.st_mtim.tv_sec * 1000000000ull + (uint64_t)st.st_mtim.tv_nsec;
    stamp.volume = (uint64_t)st.st_dev;
    stamp.fileId = (uint64_t)st.st_ino;
}

// Leftovers of killed saves: "<file>.~tmp<pid>" and "<file>.~old<pid>".
void SWEEP_LEFTOVERS(const std::string &target)
{
    std::string folder = FOLDER_OF(target), base = target.substr(target.rfind('/') + 1);
    DIR *d = opendir(folder.c_str());
    if (!d) return;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= base.size() + 5 || name.compare(0, base.size(), base) != 0) continue;
        std::string kind = name.substr(base.size(), 5), rest = name.substr(base.size() + 5);
        if ((kind == ".~tmp" || kind == ".~old") && rest.find_first_not_of("0123456789") == std::string::npos)
            unlink((folder + "/" + name).c_str());
    }
    closedir(d);
}

} // namespace

ReadResult INI_STAMP_OF(const char *path, IniStamp &stamp)
{
    stamp = IniStamp();
    struct stat st;
    if (!path || stat(path, &st) != 0) return path && errno == ENOENT ? READ_MISSING : READ_UNREADABLE;
    STAMP_FROM(st, stamp);
    return READ_OK;
}

ReadResult LOAD_WHOLE_FILE(const char *path, std::string &bytes, IniStamp *stamp)
{
    bytes.clear();
    if (stamp) *stamp = IniStamp();
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) return path && errno == ENOENT ? READ_MISSING : READ_UNREADABLE;
    struct stat before, after;
    bool known = fstat(fd, &before) == 0;
    if (known) bytes.reserve((size_t)before.st_size);
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            bytes.clear();
            return READ_UNREADABLE;
        }
        if (n == 0) break;
        bytes.append(buf, (size_t)n);
    }
    if (stamp && known && fstat(fd, &after) == 0 && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
        after.st_mtim.tv_nsec == before.st_mtim.tv_nsec && after.st_size == before.st_size)
        STAMP_FROM(after, *stamp);
    close(fd);
    return READ_OK;
}

int SAVE_WHOLE_FILE(const char *path, const std::string &text)
{
    if (!path || !*path) return 0;
    std::string target = TARGET_PATH(path);
    std::string tmp = target + ".~tmp" + std::to_string(getpid());
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    // A settings file nobody may write is one the user has locked; a
    // rename would replace it anyway (and root ignores the bits).
    if (exists && (st.st_mode & 0222) == 0) return 0;
    if (!WRITE_FILE(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0666, text, exists ? &st : nullptr)) {
        unlink(tmp.c_str());
        return 0;
    }
    if (exists && st.st_nlink > 1) {
        // Other names of the file see the new text too: the file object
        // itself takes it, while its name shows the complete new text.
        std::string old = target + ".~old" + std::to_string(getpid());
        unlink(old.c_str());
        if (link(target.c_str(), old.c_str()) != 0 || rename(tmp.c_str(), target.c_str()) != 0) {
            unlink(old.c_str());
            unlink(tmp.c_str());
            return 0;
        }
        if (!WRITE_FILE(old, O_WRONLY | O_TRUNC, 0, text, nullptr) || rename(old.c_str(), target.c_str()) != 0)
            unlink(old.c_str());
    } else if (rename(tmp.c_str(), target.c_str()) != 0) {
        unlink(tmp.c_str());
        return 0;
    }
    // The rename itself reaches the disk with the folder.
    SYNC_FOLDER(target);
    return 1;
}

std::string INI_TEMP_PATH(const char *path)
{
    return std::string(path ? path : "") + ".~tmp" + std::to_string(getpid());
}

IniLock INI_LOCK_FILE(const char *path)
{
    std::string target = TARGET_PATH(path ? path : "");
    int dfd = open(FOLDER_OF(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return nullptr;
    // Up to 30 s for the other copies' saves.
    for (int tries = 0; flock(dfd, LOCK_EX | LOCK_NB) != 0; tries++) {
        if (tries >= 3000 || (errno != EWOULDBLOCK && errno != EINTR)) {
            close(dfd);
            return nullptr;
        }
        usleep(10000);
    }
    SWEEP_LEFTOVERS(target);
    return (IniLock)(intptr_t)(dfd + 1);
}

void INI_UNLOCK_FILE(IniLock lock)
{
    if (!lock) return;
    int dfd = (int)(intptr_t)lock - 1;
    flock(dfd, LOCK_UN);
    close(dfd);
}
