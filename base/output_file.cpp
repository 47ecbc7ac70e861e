#include "base/output_file.h"
#include "base/output_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "base/stop_signals.h"
#include "base/written_outputs.h"

namespace {

OutputFileFaultHook FaultHook = nullptr;
OutputFileGuard Guard = nullptr;

constexpr char kTempInfix[] = ".tmp";

// A temporary file of `base` from a process that no longer runs (killed
// while it wrote, or the machine went down): "<base>.tmp<pid>".
bool IsStaleTemp(const std::string& entry, const std::string& base) {
    const std::string prefix = base + kTempInfix;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string digits = entry.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Stale temporary files would otherwise pile up beside the target, each as
// large as it; a live process's file is left to it.
void RemoveStaleTemps(const std::string& name) {
    const size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        if (IsStaleTemp(e->d_name, base)) unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

// The target's owner and group, as far as the user may give them: only root
// may give a file away, and a file left the user's own is no fault.
void KeepOwner(int fd, const struct stat& target) {
    struct stat own;
    if (fstat(fd, &own) != 0 || (own.st_uid == target.st_uid && own.st_gid == target.st_gid)) return;
    const bool kept = fchown(fd, target.st_uid, target.st_gid) == 0 ||
                      fchown(fd, static_cast<uid_t>(-1), target.st_gid) == 0;
    (void)kept;
}

// Creates the temporary file exclusively. A new file's mode follows the
// umask as a plain fopen would; the file that replaces `target` takes its
// owner where the user may give it, and its permission bits: a 0600 result
// must not come back readable by all. It is created 0600 so that it is never
// more open than the target while it fills.
FILE* CreateExclusive(const std::string& path, const struct stat* target) {
    const mode_t mode = target ? S_IRUSR | S_IWUSR : 0666;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by an earlier process of the same id that died.
        unlink(path.c_str());
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    }
    if (fd < 0) return nullptr;
    bool ok = true;
    if (target) {
        KeepOwner(fd, *target);
        ok = fchmod(fd, target->st_mode & 0777) == 0;
    }
    FILE* fp = ok ? fdopen(fd, "w") : nullptr;
    if (!fp) {
        close(fd);
        unlink(path.c_str());
    }
    return fp;
}

InPlaceOutputFaultHook InPlaceFaultHook = nullptr;

// The set-user-ID, set-group-ID and sticky bits of the file that `fd`
// replaces, `name`, set once the new file is written: a write by a user who
// is not root clears the set-ID bits of the file it goes to. The system may
// refuse them or clear them itself (a set-group-ID file of a group the user
// is not in): the file then keeps its permission bits alone.
void KeepSpecialBits(int fd, const std::string& name) {
    constexpr mode_t kSpecial = S_ISUID | S_ISGID | S_ISVTX;
    struct stat target, own;
    if (lstat(name.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || (target.st_mode & kSpecial) == 0) return;
    if (fstat(fd, &own) != 0) return;
    const bool kept = fchmod(fd, (own.st_mode & 0777) | (target.st_mode & kSpecial)) == 0;
    (void)kept;
}

struct WrittenOutputs {
    std::mutex lock;
    std::vector<std::string> names;
    std::unordered_set<std::string> known;
    unsigned long writes = 0;
};

WrittenOutputs& Written() {
    static WrittenOutputs written;
    return written;
}

// At most a dozen names, and no more text than a stop can show.
constexpr size_t kNamesShown = 12;
constexpr size_t kNamesRoom = 2000;

std::string WrittenLine(const std::vector<std::string>& names) {
    if (names.empty()) return "";
    std::string text = "Files written by this run before it failed: ";
    size_t shown = 0;
    for (; shown < names.size() && shown < kNamesShown; ++shown) {
        if (shown > 0 && text.size() + names[shown].size() > kNamesRoom) break;
        text += (shown == 0 ? "" : ", ") + names[shown];
    }
    if (names.size() > shown) text += " and " + std::to_string(names.size() - shown) + " more";
    return text + "; any other output here is not this run's";
}

// The line is kept ready for a stop, which may not build it.
void NoteWritten(const std::string& name) {
    WrittenOutputs& w = Written();
    const std::lock_guard<std::mutex> hold(w.lock);
    ++w.writes;
    if (!w.known.insert(name).second) return;
    w.names.push_back(name);
    SetWrittenFilesLine(WrittenLine(w.names).c_str());
}

}  // namespace

OutputFile::OutputFile(std::string name) : name_(std::move(name)) {
    if (Guard != nullptr) Guard(name_);
    // Only a regular file passes anything on: a link is replaced, not the
    // file it leads to.
    struct stat target;
    const bool replaces = lstat(name_.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    // The rename would need only the directory's permission, but a file its
    // user may not write is not replaced behind the bits: judged as an open
    // for writing judges it (root may write a read-only file, others not).
    if (replaces && faccessat(AT_FDCWD, name_.c_str(), W_OK, AT_EACCESS) != 0) return;
    temp_ = name_ + kTempInfix + std::to_string(static_cast<long>(getpid()));
    RemoveStaleTemps(name_);
    slot_ = RegisterTempFile(temp_.c_str());
    fp_ = CreateExclusive(temp_, replaces ? &target : nullptr);
    if (!fp_) release();
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::release() {
    UnregisterTempFile(slot_);
    slot_ = -1;
}

void OutputFile::discard() {
    if (fp_) {
        std::fclose(fp_);
        fp_ = nullptr;
        unlink(temp_.c_str());
    }
    release();
}

bool OutputFile::commit() {
    if (!fp_) return false;
    bool ok = !FaultHook || FaultHook(name_, fp_);
    ok = std::fflush(fp_) == 0 && !std::ferror(fp_) && ok;
    if (ok) KeepSpecialBits(fileno(fp_), name_);
    ok = std::fclose(fp_) == 0 && ok;
    fp_ = nullptr;
    if (ok) ok = std::rename(temp_.c_str(), name_.c_str()) == 0;
    if (!ok) unlink(temp_.c_str());
    release();
    if (ok) NoteWritten(name_);
    return ok;
}

FILE* OpenRegularNoFollow(const char* name, bool append) {
    // Non-blocking, so that a FIFO of that name cannot hold the run. Not
    // truncated at the open: a file that is refused below must stay whole.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
    const int fd = open(name, flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    int refused = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refused = EINVAL;
    } else if (st.st_nlink > 1) {
        // Another name of the same file, which may lie outside the project.
        refused = EMLINK;
    } else if (!append && ftruncate(fd, 0) != 0) {
        refused = errno;
    }
    if (refused != 0) {
        close(fd);
        errno = refused;
        return nullptr;
    }
    if (InPlaceFaultHook && InPlaceFaultHook(name)) {
        close(fd);
        return std::fopen("/dev/full", append ? "a" : "w");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* fp = fdopen(fd, append ? "a" : "w");
    if (!fp) close(fd);
    return fp;
}

bool IsLinkRefusal(int error) { return error == ELOOP || error == EMLINK; }

const char* LinkKind(const char* name) {
    struct stat st;
    if (lstat(name, &st) != 0) return nullptr;
    if (S_ISLNK(st.st_mode)) return "symbolic";
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) return "hard";
    return nullptr;
}

const char* NotAFileKind(const char* name, bool followLinks) {
    struct stat st;
    if ((followLinks ? stat(name, &st) : lstat(name, &st)) != 0) return nullptr;
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return nullptr;
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

FILE* OpenPlainOutput(const char* name, bool append) {
    FILE* fp = OpenRegularNoFollow(name, append);
    if (fp || !IsLinkRefusal(errno)) return fp;
    // Only this directory entry goes: the file the link leads to (or the
    // other names of a hard-linked file) keeps its contents.
    if (!LinkKind(name) || unlink(name) != 0) return nullptr;
    return OpenRegularNoFollow(name, append);
}

FILE* OpenSideLog(const char* name, bool append) {
    FILE* fp = OpenPlainOutput(name, append);
    if (!fp) FailSideLogUnavailable(name);
    return fp;
}

namespace {

// When `boogie` is on the same full disk, its own failure is the one told.
[[noreturn]] void FailSideLog(const char* verb, const char* name) {
    LogAppend("Error, cannot %s file '%s'\n", verb, name);
    SetStatusText("cannot %s file '%s' ", verb, name);
    EndRun(kOutputUnwritableStatus);
}

}  // namespace

void FailSideLogUnavailable(const char* name) { FailSideLog("open", name); }

void CloseSideLog(FILE* fp, const char* name) {
    const bool written = std::fflush(fp) == 0 && !std::ferror(fp);
    const bool closed = std::fclose(fp) == 0;
    if (!written || !closed) FailSideLog("write", name);
}

std::vector<std::string> OutputsWrittenThisRun() {
    WrittenOutputs& w = Written();
    const std::lock_guard<std::mutex> hold(w.lock);
    return w.names;
}

std::string OutputsWrittenLine() {
    WrittenOutputs& w = Written();
    const std::lock_guard<std::mutex> hold(w.lock);
    return WrittenLine(w.names);
}

unsigned long OutputWritesSoFar() {
    WrittenOutputs& w = Written();
    const std::lock_guard<std::mutex> hold(w.lock);
    return w.writes;
}

void NoteOutputAppended() {
    WrittenOutputs& w = Written();
    const std::lock_guard<std::mutex> hold(w.lock);
    ++w.writes;
}

void ForgetOutputsWritten() {
    WrittenOutputs& w = Written();
    const std::lock_guard<std::mutex> hold(w.lock);
    w.names.clear();
    w.known.clear();
    SetWrittenFilesLine("");
}

void SetInPlaceOutputFaultHook(InPlaceOutputFaultHook hook) { InPlaceFaultHook = hook; }

void SetOutputFileFaultHook(OutputFileFaultHook hook) { FaultHook = hook; }

void SetOutputFileGuard(OutputFileGuard guard) { Guard = guard; }

bool WriteOutputFile(const std::string& name, const std::function<void(FILE*)>& body) {
    OutputFile out(name);
    if (!out) return false;
    body(out.get());
    return out.commit();
}

std::string NumberedName(const std::string& prefix, int n, int width, const std::string& suffix) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*d", width, n);
    return prefix + digits + suffix;
}

std::string FirstFreeNumberedName(const std::string& prefix, int width, const std::string& suffix, int maxNumber) {
    for (int n = 0; n <= maxNumber; ++n) {
        std::string name = NumberedName(prefix, n, width, suffix);
        struct stat st;
        if (stat(name.c_str(), &st) != 0 && errno == ENOENT) return name;
    }
    return std::string();
}

void KeepStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one: those below it are open.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }
