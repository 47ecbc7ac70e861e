// Progress state for an outside observer of the process.
//
// Nothing inside the engine reads these back. The observer is the terminal:
// every new status text is echoed to standard output, as one updating line on
// a terminal and at most one line a second otherwise; the last text is always
// shown when the run ends.
#pragma once

#include <cstddef>
#include <string>

inline constexpr int kStatusTextSize = 200;

extern char StatusText[kStatusTextSize];
extern char ModuleName[kStatusTextSize];
extern int PauseFlag;
// Caption of the next results written, set by the caller of the dispatcher.
extern char ResultTitle[kStatusTextSize];

extern int EngineStartedFlag;
extern int ControlReadFlag;
extern int ReadingFilesFlag;
extern int WritingFilesFlag;
extern int ComponentsActiveFlag;
extern int SedimentActiveFlag;
extern int WaterFlowActiveFlag;
extern int ActiveTaskCode;
extern int PartitionRunFlag;

// printf-style; the text is cut to the buffer size.
void SetStatusText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void SetModuleName(const char* text);

// A pause point: with PauseFlag equal to `flag` the run would wait for the
// observer. A batch run has no observer to lift a pause, so the point is
// reported once (status text and log) and the run goes on.
void PausePoint(int flag, const char* text);

// The status text without the blanks and line ends around it.
std::string TrimmedStatusText();

// Shows the latest status text if the terminal has not seen it yet.
void StatusFlush();

// Writes a whole line (a warning the user must see) to standard output,
// after the status line the terminal may still hold open.
void ShowLine(const char* text);

// A warning line the user must see wherever he looks: into `boogie`, and to
// standard output as ShowLine does. The format gives its line end.
void LogAndShowLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Whether a progress text stands on standard output without its line end,
// which the next line must then give it; the text counts as ended after the
// call. Async-signal-safe, for the line of a run stopped by a signal.
bool TakeOpenProgressLine();

// For a tool whose own last line says how it ended: the status texts are
// shown on a terminal only, as the line that changes while the tool works,
// and StatusFlush wipes that line instead of ending it. Elsewhere (a file, a
// pipe) they are not written: a text such as "have not used bedrough file "
// would stand there as the tool's news. A failure still names the last text.
// Kept through ResetStatus.
void ShowStatusOnTerminalOnly();

// Clears the texts and every progress flag and forgets what the terminal saw.
void ResetStatus();
