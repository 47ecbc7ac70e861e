#include "drivers/flow_failure.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/log.h"
#include "base/log_tail.h"
#include "base/text_format.h"

namespace {

// A callee's message is a line or two and whatever it logs is the last of
// the log when its caller looks.
constexpr long kTailBytes = 4096;
constexpr size_t kMessageLines = 4;

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

void LogFlowFailure(const char* fmt, ...) {
    std::string line;
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(line, fmt, ap);
    va_end(ap);
    LogAppend("%s\n", line.c_str());
    SetStopReason(true, "%s", line.c_str());
}

bool KeepLoggedErrorAsReason() {
    std::vector<std::string> lines = LogTailLines(kTailBytes);
    while (!lines.empty() && Blank(lines.back())) lines.pop_back();
    const size_t nearest = lines.size() > kMessageLines ? lines.size() - kMessageLines : 0;
    for (size_t n = lines.size(); n-- > nearest;) {
        if (lines[n].rfind("Error", 0) != 0) continue;
        std::string message;
        for (size_t k = n; k < lines.size(); ++k) {
            const size_t first = lines[k].find_first_not_of(" \t");
            const size_t last = lines[k].find_last_not_of(" \t\r");
            if (first == std::string::npos) continue;
            if (!message.empty()) message.push_back(' ');
            message.append(lines[k], first, last - first + 1);
        }
        SetStopReason(true, "%s", message.c_str());
        return true;
    }
    return false;
}
