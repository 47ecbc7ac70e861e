#include "base/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/status.h"

namespace {

// The handler may only use async-signal-safe calls: it walks a fixed table
// (no allocation, no locks), unlinks, writes one line with write(2) and
// leaves with _exit. A slot's name is complete before its state says so
// (release), and the handler reads the state first (acquire). Slots are
// filled and emptied by the thread that writes files; should the signal be
// taken on another thread while a slot is being reused, the name read can
// only be one of this run's temporary names.
constexpr int kTempSlots = 16;
constexpr size_t kLineSize = 400;
constexpr size_t kTempNameSize = 1024;
enum SlotState : int { kFree = 0, kFilling = 1, kInUse = 2 };

struct TempSlot {
    std::atomic<int> state{kFree};
    char name[kTempNameSize];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free slots");

TempSlot g_slots[kTempSlots];

// A closed terminal or a logged-out session (SIGHUP) stops a run as a kill
// does: left to its default it would end the run in the middle of a write.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction g_previous[kSignalCount];
struct sigaction g_previous_pipe;
bool g_taken[kSignalCount] = {};
bool g_pipe_taken = false;
bool g_installed = false;
constexpr int kStdoutWaitMs = 1000;

// `boogie` takes a stop's line only once this run has made it its own: before
// that it may be the log of the run that holds the project.
std::atomic<bool> g_log_owned{false};
// One end at a time: a stop and a library's exit may come together on two
// threads, and the first one's line and status stand.
std::atomic<bool> g_ending{false};
// The exit that follows is the engine's own.
std::atomic<bool> g_engine_end{false};
std::atomic<int> g_thread_start{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs lock-free flags");

// The files line in two buffers: the one being filled is never the one a
// handler reads, and a handler that sees the count move while it copies
// (two lines set on another thread meanwhile) copies again.
constexpr size_t kFilesLineSize = 3000;
char g_files_line[2][kFilesLineSize];
std::atomic<int> g_files_current{-1};
std::atomic<unsigned> g_files_sets{0};

// The files line as it stands into `buf` (size kFilesLineSize); its length.
size_t CopyFilesLine(char* buf) {
    size_t n = 0;
    for (int tries = 0; tries < 8; ++tries) {
        const unsigned before = g_files_sets.load(std::memory_order_acquire);
        const int current = g_files_current.load(std::memory_order_acquire);
        if (current < 0) return 0;
        n = 0;
        while (n < kFilesLineSize - 1 && g_files_line[current][n] != '\0') {
            buf[n] = g_files_line[current][n];
            ++n;
        }
        if (g_files_sets.load(std::memory_order_acquire) == before) break;
    }
    return n;
}

size_t Put(char* buf, size_t n, size_t size, const char* text) {
    for (const char* p = text; *p && n < size; ++p) buf[n++] = *p;
    return n;
}

size_t PutNumber(char* buf, size_t n, size_t size, int value) {
    if (value < 0) n = Put(buf, n, size, "-");
    char digits[12];
    int d = 0;
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[d++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && d < 11);
    while (d > 0 && n < size) buf[n++] = digits[--d];
    return n;
}

// The end of a stop's line: a run that has written files whole has not left
// the files as they were.
const char* KeptFiles(bool wroteSome) {
    return wroteSome ? "the files being written are removed, the files written whole are kept"
                     : "the files being written are removed, the files as they were are kept";
}

// "Run stopped by signal N; ..." without printf.
size_t StopLine(int sig, bool wroteSome, char* buf, size_t size) {
    size_t n = Put(buf, 0, size, "Run stopped by signal ");
    n = PutNumber(buf, n, size, sig > 0 ? sig : 0);
    n = Put(buf, n, size, "; ");
    return Put(buf, n, size, KeptFiles(wroteSome));
}

// Why a library's exit ended the run. `code` is the status it gave exit,
// INT_MIN where it is not known (quick_exit).
size_t LibraryExitLine(int code, bool wroteSome, char* buf, size_t size) {
    size_t n = 0;
    const int threads = g_thread_start.load(std::memory_order_relaxed);
    if (threads > 0) {
        n = Put(buf, n, size, "Error: the run could not start its ");
        n = PutNumber(buf, n, size, threads);
        n = Put(buf, n, size, " threads (F 206), the system refused one (the runtime's message is on standard error)");
    } else {
        n = Put(buf, n, size, "Error: a library the engine uses ended the run with its own exit (");
        if (code != INT_MIN) {
            n = Put(buf, n, size, "status ");
            n = PutNumber(buf, n, size, code);
            n = Put(buf, n, size, "; ");
        }
        n = Put(buf, n, size, "its message is on standard error)");
    }
    n = Put(buf, n, size, ": ");
    return Put(buf, n, size, KeptFiles(wroteSome));
}

void WriteAll(int fd, const char* buf, size_t len) {
    while (len > 0) {
        const ssize_t put = write(fd, buf, len);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        buf += put;
        len -= static_cast<size_t>(put);
    }
}

// True when the log, as the run opens it (a regular file of one name only),
// took the whole line, and the files line before it where there is one.
bool LogLine(const char* files, size_t filesLen, const char* line, size_t len) {
    if (!g_log_owned.load(std::memory_order_acquire)) return false;
    const int fd = open(kLogFileName, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool whole = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        char text[kFilesLineSize + kLineSize + 2];
        size_t n = 0;
        if (filesLen > 0) {
            std::memcpy(text, files, filesLen);
            n = filesLen;
            text[n++] = '\n';
        }
        std::memcpy(text + n, line, len);
        n += len;
        text[n++] = '\n';
        whole = write(fd, text, n) == static_cast<ssize_t>(n);
    }
    close(fd);
    return whole;
}

// The end of a run stopped from outside the engine, async-signal-safe: the
// temporary files go, the line goes to `boogie` and, with the status, to
// standard output, and the process ends with `status`.
[[noreturn]] void EndFromOutside(const char* files, size_t filesLen, const char* line, size_t len, int status) {
    for (TempSlot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == kInUse) unlink(slot.name);
    }
    const bool logged = LogLine(files, filesLen, line, len);
    // The terminal may be gone (SIGHUP) or the reader of a pipe: the status
    // must stay, not become a SIGPIPE death.
    signal(SIGPIPE, SIG_IGN);
    // A reader that takes nothing more must not hold the end: the lines are
    // written only when they fit at once (they are shorter than PIPE_BUF).
    struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, kStdoutWaitMs) == 1 && (out.revents & POLLOUT) != 0) {
        char shown[kFilesLineSize + kLineSize + 64];
        size_t n = Put(shown, 0, sizeof shown, TakeOpenProgressLine() ? "\n" : "");
        for (size_t k = 0; k < filesLen && n < sizeof shown; ++k) shown[n++] = files[k];
        if (filesLen > 0) n = Put(shown, n, sizeof shown, "\n");
        for (size_t k = 0; k < len && n < sizeof shown; ++k) shown[n++] = line[k];
        n = Put(shown, n, sizeof shown, " (exit status ");
        n = PutNumber(shown, n, sizeof shown, status);
        n = Put(shown, n, sizeof shown, logged ? "; see 'boogie')\n" : ")\n");
        WriteAll(STDOUT_FILENO, shown, n);
    }
    _exit(status & 0xff);
}

extern "C" void OnStopSignal(int sig) {
    // Another end is on its way out on another thread: its status stands.
    if (g_ending.exchange(true)) return;
    char files[kFilesLineSize];
    const size_t filesLen = CopyFilesLine(files);
    char line[kLineSize];
    EndFromOutside(files, filesLen, line, StopLine(sig, filesLen > 0, line, sizeof line), kStoppedBySignalStatus);
}

void EndOnLibraryExit(int code) {
    if (g_engine_end.load(std::memory_order_acquire)) return;
    // A stop is ending the process on another thread; returning would let
    // this exit's status race its -1.
    if (g_ending.exchange(true)) {
        for (;;) pause();
    }
    char files[kFilesLineSize];
    const size_t filesLen = CopyFilesLine(files);
    char line[kLineSize];
    EndFromOutside(files, filesLen, line, LibraryExitLine(code, filesLen > 0, line, sizeof line),
                   kLibraryExitStatus);
}

extern "C" void OnProcessExit(int code, void*) { EndOnLibraryExit(code); }
extern "C" void OnQuickExit() { EndOnLibraryExit(INT_MIN); }

void Install(bool takeLog) {
    if (takeLog) g_log_owned.store(true, std::memory_order_release);
    if (g_installed) return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);
    for (int k = 0; k < kSignalCount; ++k) {
        g_taken[k] = false;
        if (sigaction(kSignals[k], nullptr, &g_previous[k]) != 0) continue;
        // A run started to outlive its terminal (nohup) or in the background
        // of a script (SIGINT ignored) keeps the choice it was started with.
        if (kSignals[k] != SIGTERM && g_previous[k].sa_handler == SIG_IGN) continue;
        g_taken[k] = sigaction(kSignals[k], &sa, nullptr) == 0;
    }
    // A write to a pipe whose reader left fails with EPIPE, which the
    // engine's writers handle as any other failed write.
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    g_pipe_taken = sigaction(SIGPIPE, &ignore, &g_previous_pipe) == 0;
    g_installed = true;
}

}  // namespace

void TakeStopSignalsEarly() { Install(false); }

bool InstallStopSignals() {
    const bool already = g_installed;
    Install(true);
    return !already;
}

void RestoreStopSignals() {
    if (!g_installed) return;
    for (int k = 0; k < kSignalCount; ++k) {
        if (g_taken[k]) sigaction(kSignals[k], &g_previous[k], nullptr);
    }
    if (g_pipe_taken) sigaction(SIGPIPE, &g_previous_pipe, nullptr);
    g_log_owned.store(false, std::memory_order_release);
    g_installed = false;
}

StopsHeldBack::StopsHeldBack() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : kSignals) sigaddset(&stops, sig);
    pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

// A stop that came meanwhile is taken here, with the log as it now stands.
StopsHeldBack::~StopsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void StopsMayLog() { g_log_owned.store(true, std::memory_order_release); }

void GuardProcessExit() {
    on_exit(OnProcessExit, nullptr);
    at_quick_exit(OnQuickExit);
}

void EngineEnds() { g_engine_end.store(true, std::memory_order_release); }

void SetWrittenFilesLine(const char* line) {
    if (line == nullptr || line[0] == '\0') {
        g_files_current.store(-1, std::memory_order_release);
        g_files_sets.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    const int next = g_files_current.load(std::memory_order_acquire) == 0 ? 1 : 0;
    const size_t len = std::min(std::strlen(line), kFilesLineSize - 1);
    std::memcpy(g_files_line[next], line, len);
    g_files_line[next][len] = '\0';
    g_files_current.store(next, std::memory_order_release);
    g_files_sets.fetch_add(1, std::memory_order_acq_rel);
}

void ExpectThreadStart(int threads) { g_thread_start.store(threads, std::memory_order_relaxed); }

int RegisterTempFile(const char* name) {
    const size_t len = std::strlen(name);
    if (len >= kTempNameSize) return -1;
    for (int k = 0; k < kTempSlots; ++k) {
        int expected = kFree;
        if (!g_slots[k].state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
        std::memcpy(g_slots[k].name, name, len + 1);
        g_slots[k].state.store(kInUse, std::memory_order_release);
        return k;
    }
    return -1;
}

void UnregisterTempFile(int slot) {
    if (slot < 0 || slot >= kTempSlots) return;
    g_slots[slot].state.store(kFree, std::memory_order_release);
}
