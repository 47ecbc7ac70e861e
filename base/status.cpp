/*
 * Holds the process-wide status text and progress flags, and echoes each new status text to
 * standard output. SetStatusText formats the text into the fixed buffer and passes it to Show,
 * either at once or after a wait. g_shown records whether the terminal has seen the latest text,
 * so StatusFlush can still show it at the end. On a terminal the text rewrites one line in place,
 * and g_line_open marks that this line's end is still owed. ShowLine, StatusFlush and
 * TakeOpenProgressLine settle that owed line end before other output follows. ResetStatus returns
 * everything to its start, except the terminal-only choice.
 */
#include "base/status.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "base/text_format.h"

char StatusText[kStatusTextSize];
char ModuleName[kStatusTextSize];
int PauseFlag = 0;
char ResultTitle[kStatusTextSize];

int EngineStartedFlag = 0;
int ControlReadFlag = 0;
int ReadingFilesFlag = 0;
int WritingFilesFlag = 0;
int ComponentsActiveFlag = 0;
int SedimentActiveFlag = 0;
int WaterFlowActiveFlag = 0;
int ActiveTaskCode = 0;
int PartitionRunFlag = 0;

namespace {

using Clock = std::chrono::steady_clock;

bool g_shown = true;            // the terminal has seen the current text
bool g_terminal_only = false;   // see ShowStatusOnTerminalOnly
// A TTY line waits for its line end; read by the stop-signal handler too.
volatile sig_atomic_t g_line_open = 0;
Clock::time_point g_last_shown{};

bool IsTerminal() {
    // isatty is asked once, and the answer is kept for the rest of the process.
    static const int tty = isatty(STDOUT_FILENO);
    return tty != 0;
}

void Show() {
    // With no terminal to write to, the text still counts as shown, so StatusFlush will not write
    // it later.
    if (g_terminal_only && !IsTerminal()) {
        g_shown = true;
        return;
    }
    if (IsTerminal()) {
        // \r returns to the line's start, and \033[K erases whatever a longer earlier text left
        // behind.
        std::printf("\r%s\033[K", StatusText);
        g_line_open = 1;
    } else {
        std::printf("%s\n", StatusText);
    }
    std::fflush(stdout);
    g_shown = true;
    g_last_shown = Clock::now();
}

}  // namespace

void SetStatusText(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(StatusText, sizeof StatusText, fmt, ap);
    va_end(ap);
    g_shown = false;
    // Off a terminal, texts set 0.2 s and 0.7 s after the last echo only fill the buffer, and the
    // first text set after 1 s is shown. The zero time point means nothing has been shown yet, so
    // the first text goes out at once.
    if (IsTerminal() || g_last_shown == Clock::time_point{} ||
        Clock::now() - g_last_shown >= std::chrono::seconds(1)) {
        Show();
    }
}

std::string TrimmedStatusText() {
    std::string shown(StatusText, strnlen(StatusText, sizeof StatusText));
    // For an all-blank text find_first_not_of gives npos, and taking the min with the size makes
    // erase clear the whole text.
    shown.erase(0, std::min(shown.size(), shown.find_first_not_of(" \n")));
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\n')) shown.pop_back();
    return shown;
}

void SetModuleName(const char* text) { std::snprintf(ModuleName, sizeof ModuleName, "%s", text); }

void StatusFlush() {
    if (!g_shown && StatusText[0] != '\0') Show();
    if (g_line_open) {
        std::printf(g_terminal_only ? "\r\033[K" : "\n");
        std::fflush(stdout);
        g_line_open = 0;
    }
}

void ShowLine(const char* text) {
    if (g_line_open) {
        std::printf("\n");
        g_line_open = 0;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void LogAndShowLine(const char* fmt, ...) {
    std::string text;
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(text, fmt, ap);
    va_end(ap);
    LogAppend("%s", text.c_str());
    ShowLine(text.c_str());
}

bool TakeOpenProgressLine() {
    const bool open = g_line_open != 0;
    g_line_open = 0;
    return open;
}

void ShowStatusOnTerminalOnly() { g_terminal_only = true; }

void ResetStatus() {
    std::memset(StatusText, 0, sizeof StatusText);
    std::memset(ModuleName, 0, sizeof ModuleName);
    std::memset(ResultTitle, 0, sizeof ResultTitle);
    PauseFlag = 0;
    EngineStartedFlag = ControlReadFlag = ReadingFilesFlag = WritingFilesFlag = 0;
    ComponentsActiveFlag = SedimentActiveFlag = WaterFlowActiveFlag = 0;
    ActiveTaskCode = PartitionRunFlag = 0;
    g_shown = true;
    g_line_open = 0;
    g_last_shown = Clock::time_point{};
}

void PausePoint(int flag, const char* text) {
    // Only the pause point whose flag matches PauseFlag reports itself; every other point stays
    // silent.
    if (PauseFlag != flag) return;
    SetStatusText("%s", text);
    LogAppend("%s\n", text);
}
