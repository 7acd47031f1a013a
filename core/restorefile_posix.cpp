// Loading and saving the restore file on POSIX systems (native builds and
// tests). A save never leaves half a restore file: the text goes to a
// temporary file in the same folder, reaches the disk, and then takes the
// old file's place in one rename.
#include "restorefile.h"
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

int RESTORE_FILE_LOAD(const std::string &path, std::string &bytes)
{
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 1 : 0;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            bytes.clear();
            return 0;
        }
        if (n == 0) break;
        bytes.append(buf, (size_t)n);
    }
    close(fd);
    return 1;
}

int RESTORE_FILE_SAVE(const std::string &path, const std::string &bytes)
{
    // A temporary of this process: copies of the program never share one.
    std::string tmp = path + ".~tmp" + std::to_string(getpid());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    int ok = WRITE_ALL(fd, bytes) && fsync(fd) == 0;
    if (close(fd) != 0) ok = 0;
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = 0;
    if (!ok) {
        unlink(tmp.c_str());
        return 0;
    }
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 1;
}
