#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <cerrno>

#include "base/fatal.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/stop_signals.h"
#include "base/log_tail.h"
#include "base/text_input.h"

namespace {
// Set once this run has created its log: an older run's log says nothing of
// this one.
bool g_created = false;

// The kind of link the last refused open of the log met, if any.
const char* g_linkRefused = nullptr;

// The log counts as this run's once its fresh file closed cleanly.
bool Created(FILE* fp) {
    g_created = fp && std::fclose(fp) == 0;
    return g_created;
}

// True when the message went in whole and the file closed cleanly.
__attribute__((format(printf, 2, 0))) bool WriteAndClose(FILE* fp, const char* fmt, va_list ap) {
    const bool written = std::vfprintf(fp, fmt, ap) >= 0;
    const bool closed = std::fclose(fp) == 0;
    return written && closed;
}
}  // namespace

FILE* OpenLogFile(bool append) {
    FILE* fp = OpenRegularNoFollow(kLogFileName, append);
    g_linkRefused = fp || !IsLinkRefusal(errno) ? nullptr : errno == ELOOP ? "symbolic" : "hard";
    return fp;
}

const char* LogLinkRefused() { return g_linkRefused; }

bool LogCreate() {
    const StopsHeldBack held;
    g_created = false;
    if (!Created(OpenLogFile(false))) return false;
    StopsMayLog();
    return true;
}

bool LogStartEarly() {
    const StopsHeldBack held;
    g_created = false;
    if (!Created(OpenRegularNoFollow(kLogFileName, false))) return false;
    StopsMayLog();
    return true;
}

bool LogAppendQuietly(const char* fmt, ...) {
    if (!g_created) return false;
    FILE* fp = OpenRegularNoFollow(kLogFileName, true);
    if (!fp) return false;
    va_list ap;
    va_start(ap, fmt);
    const bool whole = WriteAndClose(fp, fmt, ap);
    va_end(ap);
    return whole;
}

std::vector<std::string> LogTailLines(long bytes) {
    std::vector<std::string> lines;
    if (!g_created) return lines;
    FILE* fp = OpenRegularInput(kLogFileName, "r", nullptr);
    if (!fp) return lines;
    if (std::fseek(fp, 0, SEEK_END) == 0) {
        const long size = std::ftell(fp);
        std::fseek(fp, size > bytes ? size - bytes : 0, SEEK_SET);
    }
    std::string line;
    for (int ch; (ch = std::fgetc(fp)) != EOF;) {
        if (ch != '\n') {
            line += static_cast<char>(ch);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(fp);
    return lines;
}

bool LogAvailable() {
    FILE* fp = OpenLogFile(true);
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

void LogAppendV(const char* fmt, va_list ap) {
    FILE* fp = OpenLogFile(true);
    if (!fp) FailLogUnavailable();
    // A log that silently loses its lines would let a failed run look clean.
    if (!WriteAndClose(fp, fmt, ap)) FailLogUnwritable();
}

void LogAppend(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    LogAppendV(fmt, ap);
    va_end(ap);
}
