#include "base/project_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

bool LockProject() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // the run finds out itself what it cannot read
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return true;  // kept open: the lock lasts as long as the process
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return !busy;
}
