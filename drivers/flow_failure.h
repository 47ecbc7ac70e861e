// A flow driver that fails lets the later letters run, so the run's last
// line on the terminal cannot be left to the status text, which is shorter
// than the driver's message or gone by then: the message is kept as the
// reason where the driver stops.
#pragma once

// Writes one line to `boogie` (its line end added) and keeps it as the
// reason of the run's failing end.
void LogFlowFailure(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
