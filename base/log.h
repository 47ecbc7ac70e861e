// The log file `boogie`. Every message opens it, appends and closes it again,
// so the log is complete up to the last line even when the process dies.
#pragma once

#include <cstdarg>
#include <cstdio>

// Creates `boogie` afresh (an existing log is emptied). False when it cannot.
bool LogCreate();

// Empties the log an earlier run left before anything of this run can fail
// (an allocation before `control` is read): a run that fails must not leave
// that run's "Solution converged" behind as its own. Quiet: a log that
// cannot be created is reported when the run creates it, with LogCreate.
bool LogStartEarly();

// Appends a message to this run's log when it can take it, and never ends
// the run: the last words of a run that is ending anyway. False when this
// run has no log or the message did not get into it.
bool LogAppendQuietly(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends one printf-style message. A log that cannot be opened ends the run
// with status -3 and "cannot open file 'boogie' " in the status text; one
// that cannot take the message whole ends it with status -3 and "cannot
// write file 'boogie' ".
void LogAppend(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LogAppendV(const char* fmt, va_list ap) __attribute__((format(printf, 1, 0)));

// Opens `boogie` afresh or for appending. A symbolic link named `boogie`, or
// a file with another name (a hard link), is refused: the log is never
// written through it. Null when the log cannot be opened.
FILE* OpenLogFile(bool append);

// "symbolic" or "hard" when the last refusal of OpenLogFile was a link of
// that kind, null otherwise: the reason a run without its log ends on.
const char* LogLinkRefused();

// True when `boogie` can be opened for appending.
bool LogAvailable();

// The name of the log file, relative to the project directory.
inline constexpr const char* kLogFileName = "boogie";
