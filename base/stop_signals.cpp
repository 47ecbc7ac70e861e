#include "base/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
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
bool g_taken[kSignalCount] = {};
bool g_installed = false;
constexpr int kStdoutWaitMs = 1000;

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

// "Run stopped by signal N; ..." without printf; the line shown on standard
// output also names the status and the log, as every failing end does.
size_t StopLine(int sig, bool shown, char* buf, size_t size) {
    size_t n = Put(buf, 0, size, "Run stopped by signal ");
    n = PutNumber(buf, n, size, sig > 0 ? sig : 0);
    n = Put(buf, n, size, "; the files being written are removed, the files as they were are kept");
    if (shown) {
        n = Put(buf, n, size, " (exit status ");
        n = PutNumber(buf, n, size, kStoppedBySignalStatus);
        n = Put(buf, n, size, "; see 'boogie')");
    }
    return Put(buf, n, size, "\n");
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

extern "C" void OnStopSignal(int sig) {
    for (TempSlot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) == kInUse) unlink(slot.name);
    }
    char line[200];
    size_t len = StopLine(sig, false, line, sizeof line);
    const int fd = open(kLogFileName, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        // The log as the run opens it: a regular file of one name only.
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
            WriteAll(fd, line, len);
        }
        close(fd);
    }
    // The terminal may be gone (SIGHUP) or the reader of a pipe: the status
    // must stay -1, not become a SIGPIPE death.
    signal(SIGPIPE, SIG_IGN);
    // A reader that takes nothing more must not hold the stop: the line is
    // written only when it fits at once (it is shorter than PIPE_BUF).
    struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, kStdoutWaitMs) == 1 && (out.revents & POLLOUT) != 0) {
        len = StopLine(sig, true, line, sizeof line);
        if (TakeOpenProgressLine()) WriteAll(STDOUT_FILENO, "\n", 1);
        WriteAll(STDOUT_FILENO, line, len);
    }
    _exit(kStoppedBySignalStatus & 0xff);
}

}  // namespace

void InstallStopSignals() {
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
    g_installed = true;
}

void RestoreStopSignals() {
    if (!g_installed) return;
    for (int k = 0; k < kSignalCount; ++k) {
        if (g_taken[k]) sigaction(kSignals[k], &g_previous[k], nullptr);
    }
    g_installed = false;
}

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
