#include "base/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/stop_signals.h"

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

// The directory, which every user who may read it can lock: it refuses a run
// only where the lock file cannot be had, or a reader (or a queue that
// locks the directory) would hold every run.
Attempt LockDirectory(int& fd) {
    fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Attempt::kUnavailable;
    const Attempt taken = Lock(fd);
    if (taken != Attempt::kHeld) fd = -1;
    return taken;
}

// Only those who may write the project may open the lock file, and so lock
// it: a run needs to write the project, and a user who may only read it
// must not be able to hold its owner's runs. Readable is enough for the
// lock; the file holds nothing.
mode_t WritersMode() {
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat dir;
    if (stat(".", &dir) != 0) return mode;
    if (dir.st_mode & S_IWGRP) mode |= S_IRGRP;
    if (dir.st_mode & S_IWOTH) mode |= S_IROTH;
    return mode;
}

// The group of the project, where the maker may give it, so that the
// project's group writers reach the file by its group bits. A setgid
// directory gives it by itself.
void TakeProjectGroup(int fd) {
    struct stat dir, own;
    if (stat(".", &dir) != 0 || fstat(fd, &own) != 0 || own.st_gid == dir.st_gid) return;
    const bool given = fchown(fd, static_cast<uid_t>(-1), dir.st_gid) == 0;
    (void)given;  // a maker outside the group leaves the file to its owner
}

// A file of this user's with the project's group and its writers' mode. A
// file system without modes leaves the directory's lock.
void OpenToWritersOnly(int fd) {
    TakeProjectGroup(fd);
    const bool set = fchmod(fd, WritersMode()) == 0;
    (void)set;
}

// Whether the file `st` names is locked by some process (a lock file this
// user cannot open): the system's table of locks, where it shows it.
enum class Known { kYes, kNo, kUnknown };
Known LockedBySomeone(const struct stat& st) {
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return Known::kUnknown;
    Known found = Known::kNo;
    char line[256];
    while (found == Known::kNo && std::fgets(line, sizeof line, locks)) {
        char kind[16], device[64];
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiter's
        // line ("1: -> FLOCK ...") holds nothing.
        if (std::sscanf(line, "%*d: %15s %*s %*s %*d %63s", kind, device) != 2) continue;
        if (std::strcmp(kind, "FLOCK") != 0) continue;
        if (std::sscanf(device, "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (inode == st.st_ino && major == ::major(st.st_dev) && minor == ::minor(st.st_dev)) found = Known::kYes;
    }
    std::fclose(locks);
    return found;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock file still has the name the runs open, and no other: a file that
// was replaced after it was opened would let the next run in beside this one.
bool StillTheLockFile(int fd) {
    struct stat named, held;
    return lstat(kProjectLockFile, &named) == 0 && fstat(fd, &held) == 0 && SameFile(named, held) &&
           named.st_nlink == 1;
}

constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

constexpr int kCreateFlags = O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A file made here, locked; kUnavailable with an empty `problem` when
// another run's file took the name first (the next try locks that one).
Attempt CreateLocked(const char* name, int& fd, std::string& problem) {
    fd = open(name, kCreateFlags, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno != EEXIST) problem = std::strerror(errno);
        return Attempt::kUnavailable;
    }
    OpenToWritersOnly(fd);
    const Attempt taken = Lock(fd);
    if (taken != Attempt::kHeld) {
        problem = std::strerror(errno);
        fd = -1;
    }
    return taken;
}

// A new lock file of this run's own, locked before its name appears: a run
// that finds the name finds it as it will stay. In place of a file there (a
// hard link, or a file this user cannot open) it comes by a rename, which
// leaves that file, and any other name of it, as it was; where there was
// none, by a link, which fails when another run has just put its own there.
Attempt PutOwnLockFile(bool replace, int& fd, std::string& problem) {
    const std::string temp = std::string(kProjectLockFile) + ".tmp" + std::to_string(static_cast<long>(getpid()));
    const int slot = RegisterTempFile(temp.c_str());
    unlink(temp.c_str());
    Attempt taken = CreateLocked(temp.c_str(), fd, problem);
    bool linkless = false;
    if (taken == Attempt::kHeld) {
        const int put = replace ? std::rename(temp.c_str(), kProjectLockFile) : link(temp.c_str(), kProjectLockFile);
        if (put != 0) {
            const int error = errno;
            close(fd);
            fd = -1;
            taken = Attempt::kUnavailable;
            // A file system without hard links: the file is made under its
            // name, for the instant before it is locked open to its maker
            // alone.
            linkless = !replace && error != EEXIST;
            if (!linkless && error != EEXIST) problem = std::strerror(error);
        }
    }
    unlink(temp.c_str());
    UnregisterTempFile(slot);
    if (linkless) taken = CreateLocked(kProjectLockFile, fd, problem);
    return taken;
}

// One try at the lock file; kUnavailable with an empty `problem` when the
// file changed under it and the try is to be made again.
Attempt TryLockFile(int& fd, std::string& problem) {
    fd = -1;
    struct stat named;
    if (lstat(kProjectLockFile, &named) != 0) {
        if (errno != ENOENT) {
            problem = std::strerror(errno);
            return Attempt::kUnavailable;
        }
        // Made whole before its name appears: a run that finds the name
        // finds the file as it will stay.
        return PutOwnLockFile(false, fd, problem);
    }
    if (S_ISLNK(named.st_mode)) {
        problem = "it is a symbolic link";
        return Attempt::kUnavailable;
    }
    if (S_ISDIR(named.st_mode)) {
        problem = std::strerror(EISDIR);
        return Attempt::kUnavailable;
    }
    if (!S_ISREG(named.st_mode)) {
        problem = "it is not a regular file";
        return Attempt::kUnavailable;
    }
    fd = open(kProjectLockFile, kOpenFlags);
    struct stat opened;
    if (fd >= 0 && (fstat(fd, &opened) != 0 || !SameFile(opened, named))) {
        close(fd);
        return Attempt::kUnavailable;  // replaced meanwhile: again
    }
    if (fd < 0 && errno != EACCES && errno != EPERM) {
        problem = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return Attempt::kUnavailable;
    }
    if (fd >= 0) {
        const Attempt taken = Lock(fd);
        if (taken != Attempt::kHeld) {
            if (taken == Attempt::kUnavailable) problem = std::strerror(errno);
            fd = -1;
            return taken;
        }
        // Another name of the file may lie outside the project: nothing is
        // changed through it, the project gets a file of its own instead.
        // The same for a file that readers may open and this user cannot
        // close to them (another user's, from a run that let every user open
        // it).
        const bool ownsIt = opened.st_uid == geteuid();
        const bool tooOpen = (opened.st_mode & (S_IRGRP | S_IROTH) & ~WritersMode()) != 0;
        if (opened.st_nlink == 1 && (ownsIt || !tooOpen)) {
            if (ownsIt) OpenToWritersOnly(fd);
            return Attempt::kHeld;
        }
    } else {
        // Made by another user whom this one does not reach by the file's
        // bits: a run that holds it shows in the system's table of locks.
        const Known locked = LockedBySomeone(named);
        if (locked == Known::kYes) return Attempt::kBusy;
        if (locked == Known::kUnknown) {
            problem = std::strerror(EACCES);
            return Attempt::kUnavailable;
        }
    }
    // Held (or free) while the new one takes its place: a run that opened the
    // old one finds its name gone once it has the lock, and tries again.
    int replacement = -1;
    const Attempt taken = PutOwnLockFile(true, replacement, problem);
    if (fd >= 0) close(fd);
    fd = replacement;
    return taken;
}

// The lock file, which holds where the directory cannot be read (mode 0300).
Attempt LockFile(std::string& problem) {
    constexpr int kTries = 4;
    for (int t = 0; t < kTries; ++t) {
        int fd = -1;
        problem.clear();
        const Attempt taken = TryLockFile(fd, problem);
        if (taken == Attempt::kHeld) {
            if (StillTheLockFile(fd)) return taken;
            close(fd);
            continue;
        }
        if (taken == Attempt::kBusy || !problem.empty()) return taken;
    }
    problem = "it keeps being replaced";
    return Attempt::kUnavailable;
}

}  // namespace

// The lock file decides wherever it can be had: a busy directory beside a
// held lock file is a queue the user runs the engine from (`flock . rivax`)
// or a reader, not another run, which would hold the file. The directory's
// lock is still taken where it is free, so that a run that cannot have the
// file (a link in its place, a file system without file locks) is refused
// while this one works.
ProjectLock LockProject() {
    g_problem.clear();
    int directory = -1;
    const Attempt onDirectory = LockDirectory(directory);
    std::string problem;
    const Attempt onFile = LockFile(problem);
    if (onFile == Attempt::kHeld) return ProjectLock::kHeld;
    if (onFile == Attempt::kBusy || onDirectory == Attempt::kBusy) {
        if (directory >= 0) close(directory);
        return ProjectLock::kBusy;
    }
    if (onDirectory == Attempt::kHeld) return ProjectLock::kHeld;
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
