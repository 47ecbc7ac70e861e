/*
 * Keeps, in file-scope state, the task ends the running letter noted, why its task stopped short,
 * and whether any letter fell short; BeginLetterRecord resets the per-letter parts,
 * ClearLetterRecord also the run-wide flag.
 */
#include "base/letter_record.h"

#include <cstdarg>

#include "base/text_format.h"

namespace {

int EndsNoted = 0;
std::string ShortReason;
bool FellShort = false;

}  // namespace

void BeginLetterRecord() {
    EndsNoted = 0;
    ShortReason.clear();
}

// Ends are bits: noting kFlow then kTask leaves 3, so both stay noted.
void NoteTaskEnd(TaskEnd end) { EndsNoted |= static_cast<int>(end); }

bool TaskEndNoted(TaskEnd end) { return (EndsNoted & static_cast<int>(end)) != 0; }

void NoteTaskShort(const char* fmt, ...) {
    ShortReason.clear();
    va_list ap;
    va_start(ap, fmt);
    AppendFormatV(ShortReason, fmt, ap);
    va_end(ap);
}

const std::string& TaskShortReason() { return ShortReason; }

void NoteLetterFellShort() { FellShort = true; }

bool LetterFellShort() { return FellShort; }

void ClearLetterRecord() {
    BeginLetterRecord();
    FellShort = false;
}
