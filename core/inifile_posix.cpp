// Loading and saving the settings file on POSIX systems (native builds and
// tests). A save never leaves a half-written settings file: the text goes to
// a temporary file in the same folder, reaches the disk, and then takes the
// old file's place in one rename.
#include "ini.h"
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static int WRITE_ALL(int fd, const std::string &s)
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

int INI_LOAD(INI_FILE &ini, const char *path)
{
    std::string bytes;
    int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        INI_PARSE(ini, bytes);
        return 0;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            INI_PARSE(ini, std::string());
            return 0;
        }
        if (n == 0) break;
        bytes.append(buf, (size_t)n);
    }
    close(fd);
    INI_PARSE(ini, bytes);
    return 1;
}

int INI_SAVE(const INI_FILE &ini, const char *path)
{
    if (!path || !*path) return 0;
    std::string tmp = INI_TEMP_PATH(path);
    mode_t mode = 0666;
    struct stat st;
    if (stat(path, &st) == 0) {
        // A settings file nobody may write is one the user has locked; a
        // rename would replace it anyway (and root ignores the bits).
        if ((st.st_mode & 0222) == 0) return 0;
        mode = st.st_mode & 07777;
    }

    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return 0;
    int ok = WRITE_ALL(fd, INI_TEXT(ini)) && fsync(fd) == 0;
    if (close(fd) != 0) ok = 0;
    if (ok && rename(tmp.c_str(), path) != 0) ok = 0;
    if (!ok) {
        unlink(tmp.c_str());
        return 0;
    }
    // The rename itself reaches the disk with the folder.
    std::string dir = path;
    size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 1;
}
