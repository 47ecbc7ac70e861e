/*
 * Formats the message once, appends it to the log as one line and keeps the same text as the run's
 * stop reason.
 */
#include "drivers/flow_failure.h"

#include <cstdarg>
#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "base/text_format.h"

void LogFlowFailure(const char* fmt, ...) {
    std::string line;
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(line, fmt, ap);
    va_end(ap);
    LogAppend("%s\n", line.c_str());
    SetStopReason(true, "%s", line.c_str());
}

