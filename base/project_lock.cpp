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

enum class Attempt { kHeld, kBusy, kUnavailable };

// Keeps `fd` open while it holds the lock: the lock lasts as long as the
// process. errno says why when it is not held.
Attempt Lock(int fd) {
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return Attempt::kHeld;
    const int error = errno;
    close(fd);
    errno = error;
    return error == EWOULDBLOCK ? Attempt::kBusy : Attempt::kUnavailable;
}

// The directory, which every user who may read it can lock, whoever made
// the lock file and with whatever umask.
Attempt LockDirectory(int& fd) {
    fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Attempt::kUnavailable;
    const Attempt taken = Lock(fd);
    if (taken != Attempt::kHeld) fd = -1;
    return taken;
}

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

// Made under a umask of 077 the file would be its maker's alone, and a
// second user's run could not open it to be refused. Every user who reaches
// the project may read it (a read-only descriptor takes the lock); it holds
// nothing, so that gives nothing away, and writing stays with its owner. The
// owner opens up a file that an earlier run left closed as well.
void LetEveryUserOpen(int fd, const struct stat& st) {
    constexpr mode_t kReadByAll = S_IRUSR | S_IRGRP | S_IROTH;
    if (st.st_uid != geteuid() || (st.st_mode & kReadByAll) == kReadByAll) return;
    const bool opened = fchmod(fd, (st.st_mode & 07777) | kReadByAll) == 0;
    (void)opened;  // a file system without modes leaves the directory's lock
}

// The lock file, which holds where the directory cannot be read (mode 0300).
Attempt LockFile(std::string& problem) {
    const int fd = OpenLockFile();
    if (fd < 0) {
        problem = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return Attempt::kUnavailable;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        problem = "it is not a regular file";
        return Attempt::kUnavailable;
    }
    LetEveryUserOpen(fd, st);
    const Attempt taken = Lock(fd);
    if (taken == Attempt::kUnavailable) problem = std::strerror(errno);
    return taken;
}

}  // namespace

// Both locks, each where it can be had: a run that could lock only one of
// them is still refused by a run that holds it. The directory's lock is taken
// first, as runs took it before the lock file.
ProjectLock LockProject() {
    g_problem.clear();
    int directory = -1;
    const Attempt onDirectory = LockDirectory(directory);
    if (onDirectory == Attempt::kBusy) return ProjectLock::kBusy;
    std::string problem;
    const Attempt onFile = LockFile(problem);
    if (onFile == Attempt::kBusy) {
        if (directory >= 0) close(directory);
        return ProjectLock::kBusy;
    }
    if (onDirectory == Attempt::kHeld || onFile == Attempt::kHeld) return ProjectLock::kHeld;
    g_problem = problem;
    return ProjectLock::kUnavailable;
}

const char* ProjectLockProblem() { return g_problem.c_str(); }

void LogProjectLockProblem() {
    if (g_problem.empty()) return;
    LogAppend("Warning: the project's lock '%s' cannot be taken (%s): a second run started in this directory "
              "would not be refused, and the two would write over each other's files\n",
              kProjectLockFile, g_problem.c_str());
}
