#include "base/fatal.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/log_tail.h"
#include "base/status.h"
#include "base/text_format.h"

namespace {

std::string g_reason;
bool g_logged = false;
unsigned g_serial = 0;

// The message of a fatal end stands in the last few lines of the log; a
// message of more lines would not be read as one line on a terminal.
constexpr long kLogTailBytes = 16384;
constexpr size_t kMessageLines = 4;

std::string Formatted(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));
std::string Formatted(const char* fmt, va_list ap) {
    std::string text;
    AppendFormatV(text, fmt, ap);
    return text;
}

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// The lines of a message joined into one, each without its indent.
std::string Joined(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string text;
    for (size_t k = from; k < to; ++k) {
        const size_t first = lines[k].find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        if (!text.empty()) text.push_back(' ');
        text.append(lines[k], first);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    }
    return text;
}

std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; start < text.size(); start = at + 1) {
        at = text.find('\n', start);
        if (at == std::string::npos) at = text.size();
        if (!Blank(text.substr(start, at - start))) lines.push_back(text.substr(start, at - start));
    }
    return lines;
}

bool OpensMessage(const std::string& s) {
    return s.find("Error") != std::string::npos || s.find("error") != std::string::npos;
}

// The message that ends the log: its last `ownLines` lines (what the fatal
// end wrote itself) and, above them, the lines its caller wrote for it from
// the line that opened it. Empty when this run's log holds nothing.
std::string MessageEndingTheLog(size_t ownLines) {
    std::vector<std::string> lines = LogTailLines(kLogTailBytes);
    while (!lines.empty() && Blank(lines.back())) lines.pop_back();
    const size_t end = lines.size();
    const size_t own = std::min(ownLines, end);
    const size_t window = std::max(kMessageLines, own);
    const size_t nearest = end > window ? end - window : 0;
    // The fatal end's own lines are one message: a word "error" inside it
    // ("This error often occurs when ...") opens none; above its first line,
    // the line that opened its caller's part does.
    const size_t from = own > 0 ? end - own + 1 : end;
    for (size_t n = from; n-- > nearest;) {
        if (OpensMessage(lines[n])) return Joined(lines, n, end);
    }
    return Joined(lines, end - own, end);
}

[[noreturn]] void Stop(int status) { throw RunExit{status}; }

void Keep(std::string reason, bool logged) {
    g_reason = std::move(reason);
    g_logged = logged;
    ++g_serial;
}

}  // namespace

void SetStopReason(bool logged, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Keep(Formatted(fmt, ap), logged);
    va_end(ap);
}

const std::string& StopReason() { return g_reason; }

bool StopReasonLogged() { return g_logged; }

unsigned StopReasonSerial() { return g_serial; }

void ClearStopReason() {
    g_reason.clear();
    g_logged = false;
}

void EndRunBecause(int status, bool logged, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Keep(Formatted(fmt, ap), logged);
    va_end(ap);
    Stop(status);
}

bool KeepLogEndingMessageAsReason() {
    std::string message = MessageEndingTheLog(0);
    if (message.empty()) return false;
    Keep(std::move(message), true);
    return true;
}

void EndRun(int status) {
    // The letter X ends a run that may have failed before it: that reason stays.
    if (status == 0) Stop(status);
    if (!KeepLogEndingMessageAsReason()) Keep(TrimmedStatusText(), false);
    Stop(status);
}

void FailWithLog(int status, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = Formatted(fmt, ap);
    va_end(ap);
    // The next message must start a line of its own, and the terminal is
    // shown whole lines.
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    LogAppend("%s", text.c_str());
    const std::vector<std::string> own = NonBlankLines(text);
    std::string message = MessageEndingTheLog(own.size());
    Keep(message.empty() ? Joined(own, 0, own.size()) : std::move(message), true);
    Stop(status);
}

void FailLogUnavailable() {
    SetStatusText("cannot open file 'boogie' ");
    // A log refused because it is a link is not missing: the user must
    // remove the link, and the last line says so.
    if (const char* kind = LogLinkRefused()) {
        EndRunBecause(-3, false,
                      "'%s' is a %s link: the log is never written through a link. Remove it and start the run again",
                      kLogFileName, kind);
    }
    EndRunBecause(-3, false, "cannot open file 'boogie'");
}

void FailLogUnwritable() {
    SetStatusText("cannot write file 'boogie' ");
    EndRunBecause(-3, false, "cannot write file 'boogie'");
}
