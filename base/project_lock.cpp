#include "base/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/log.h"

namespace {

std::string g_problem;

// Never through a link, never blocking on a named pipe. A lock file that
// another user created may not be writable: a read-only descriptor locks it
// as well.
int OpenLockFile() {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(kProjectLockFile, O_WRONLY | O_CREAT | kFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        const int writeError = errno;
        fd = open(kProjectLockFile, O_RDONLY | kFlags);
        if (fd < 0) errno = writeError;
    }
    return fd;
}

ProjectLock Unavailable(const char* why) {
    g_problem = why;
    return ProjectLock::kUnavailable;
}

}  // namespace

ProjectLock LockProject() {
    g_problem.clear();
    const int fd = OpenLockFile();
    if (fd < 0) {
        return Unavailable(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Unavailable("it is not a regular file");
    }
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return ProjectLock::kHeld;  // kept open: the lock lasts as long as the process
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return ProjectLock::kBusy;
    return Unavailable(std::strerror(error));
}

const char* ProjectLockProblem() { return g_problem.c_str(); }

void LogProjectLockProblem() {
    if (g_problem.empty()) return;
    LogAppend("Warning: the project's lock '%s' cannot be taken (%s): a second run started in this directory "
              "would not be refused, and the two would write over each other's files\n",
              kProjectLockFile, g_problem.c_str());
}
