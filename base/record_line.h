// Files of one record a line (`koomin`, `bedangle`, `wlinit`): each line is
// read as the record it must be. Read as a stream of numbers, a line cut
// short would take the first values of the next line for its own and shift
// every record after it, and a stop at a damaged word would leave the
// records after it out without a word.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/text_input.h"

enum class RecordLine {
    Record,      // the values were read; the stream stands after them, on
                 // their line (a value refused then names it), and only
                 // blanks follow them there
    End,         // only white space is left in the file
    NotARecord,  // the line's first word does not start like a number (text,
                 // a byte-order mark): the stream stands before it, for the
                 // caller to name it (ReportEarlyStop)
};

// Reads the next line of `fp` that is not blank as one record of `values`
// (ints and reals), each a whole word (ReadNumberWord). A line that is no
// record otherwise refuses file `name` with its line and ends the run with
// `status`: a word that starts like a number but is not wholly one (0,5
// 9.4x nan, a NUL inside), a later word that is no number, or a count of
// words other than the record's. `layout` names the values of a line in the
// refusal ("i j x y level").
RecordLine ReadRecordLine(FILE* fp, const std::string& name, int status, const char* layout,
                          std::initializer_list<ValueRef> values);

// After ReadRecordLine gave NotARecord (the stream before that line's first
// word): the log names the line, and when lines after it hold records of
// `count` values, which stopping there would leave out, the file is refused
// with `status` (ReportEarlyStop).
void ReportStopBeforeRecords(FILE* fp, const std::string& name, int status, size_t count);
