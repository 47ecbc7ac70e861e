// Ending a run. Nothing below `main` calls exit(): a fatal condition throws
// RunExit with the run's exit status, and `main` returns that status.
#pragma once

#include <string>

struct RunExit {
    int status;
};

// Statuses of runs that stop on an error which has no status of its own
// elsewhere. None is 0 or 1, the statuses of a normal end, so that a script
// can tell a refused run from a finished one without reading `boogie`.
inline constexpr int kControlRefusedStatus = -70;  // a data set of `control` is refused
inline constexpr int kRestartRefusedStatus = -71;  // letter R: `result` gives no restart
inline constexpr int kShallowWaterRefusedStatus = -72;  // letter L: no F 311 or no 2D block
inline constexpr int kPartitionRefusedStatus = -73;  // letter A: more partitions than the boundaries hold
inline constexpr int kReadBackRefusedStatus = -74;  // letter O: a file read back is damaged
inline constexpr int kInputNotAFileStatus = -75;  // an input is no regular file (a directory, a pipe, a device)
inline constexpr int kNotConvergedStatus = -76;  // a steady flow ran all K 1 iterations without converging
inline constexpr int kFlowStalledStatus = -80;  // a steady flow stopped changing before it converged
inline constexpr int kOutputUnwritableStatus = -3;  // an output file cannot be written

// Ends the run with `status`. The caller has already written its messages:
// unless it gave the reason itself (SetStopReason), the message that ends
// `boogie` becomes the reason.
[[noreturn]] void EndRun(int status);

// Writes one printf-style message to `boogie` (its line end added when the
// text has none), then ends the run with `status`; the message, with the
// lines that its caller wrote for it just before, is the reason.
[[noreturn]] void FailWithLog(int status, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Why a failing run ends as it does: one line, taken where the run stops (a
// fatal end, a flow that failed or ran out of iterations) and shown as the
// last line of standard output. `logged` says that `boogie` holds it too. A
// later reason replaces an earlier one.
void SetStopReason(bool logged, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Ends the run with `status` and the reason given (the caller logged it when
// `logged`).
[[noreturn]] void EndRunBecause(int status, bool logged, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
const std::string& StopReason();
bool StopReasonLogged();
// Keeps the error message that ends `boogie` (its lines joined into one) as
// the reason, for a step whose callee logged why it failed; false when the
// log ends on no error message.
bool KeepLogEndingMessageAsReason();
// Counts the reasons kept so far: a caller tells by it whether a step gave one.
unsigned StopReasonSerial();
void ClearStopReason();

// The log cannot be opened: status text "cannot open file 'boogie' ", status -3.
[[noreturn]] void FailLogUnavailable();

// The log took a message only in part (full disk, a device that refuses
// writes): status text "cannot write file 'boogie' ", status -3.
[[noreturn]] void FailLogUnwritable();
