#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <cerrno>

#include "base/fatal.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/log_tail.h"
#include "base/text_input.h"

namespace {
// Set once this run has created its log: an older run's log says nothing of
// this one.
bool g_created = false;
}  // namespace

FILE* OpenLogFile(bool append) {
    FILE* fp = OpenRegularNoFollow(kLogFileName, append);
    if (!fp && IsLinkRefusal(errno)) {
        std::printf("'%s' is a %s link: the log is never written through a link. "
                    "Remove it and start the run again\n",
                    kLogFileName, errno == ELOOP ? "symbolic" : "hard");
        std::fflush(stdout);
    }
    return fp;
}

bool LogCreate() {
    g_created = false;
    FILE* fp = OpenLogFile(false);
    if (!fp) return false;
    g_created = std::fclose(fp) == 0;
    return g_created;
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
    const bool written = std::vfprintf(fp, fmt, ap) >= 0;
    const bool closed = std::fclose(fp) == 0;
    if (!written || !closed) FailLogUnwritable();
}

void LogAppend(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    LogAppendV(fmt, ap);
    va_end(ap);
}
