// What the task of the running F 2 letter has done. A normal end (status 1)
// stands for every letter having done its work, so a task that returns
// before its end without a failure of its own must not pass for one that
// did: each task notes the end it reached, a task that cannot do its work
// says why, and the run driver checks the note after the letter.
#pragma once

#include <string>

// The ends a task notes. A flow driver's end: converged, at its iteration
// limit (K 1) or at its end time, for letters W and D. A whole task's end,
// for every other letter. Idle: the options leave the letter nothing to do,
// which the run has said in `boogie` (G without F 262 1, N without F 248).
enum class TaskEnd { kFlow = 1, kTask = 2, kIdle = 4 };

// Empties the note for the next letter.
void BeginLetterRecord();
void NoteTaskEnd(TaskEnd end);
bool TaskEndNoted(TaskEnd end);

// Why the task returns before its work is done; said with the letter's
// failure. printf-style, without a line end.
void NoteTaskShort(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
const std::string& TaskShortReason();

// A letter of this run fell short of its work: the run ends failing.
void NoteLetterFellShort();
bool LetterFellShort();

// The start state of a run: nothing noted.
void ClearLetterRecord();
