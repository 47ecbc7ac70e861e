/*
 * Reads files that hold one record a line. ReadRecordLine skips blank lines and counts the words
 * on the current line before it reads anything. It then reads each value: letters by fscanf,
 * numbers by ReadNumberWord. A broken number, a later word that is no number, or the wrong word
 * count refuses the file and ends the run. After NotARecord, ReportStopBeforeRecords looks ahead
 * for records that stopping would leave out. Every look-ahead uses ftell and fseek, so the stream
 * is set back where it stood.
 */
#include "base/record_line.h"

#include <cstdio>
#include <string>

namespace {

// Newline is not blank, so a word count stops at the line's end.
bool Blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The number of words from the stream's position to the end of its line;
// the stream is set back where it stood.
size_t WordsToLineEnd(FILE* fp) {
    const long start = std::ftell(fp);
    size_t words = 0;
    bool inWord = false;
    for (int c = std::getc(fp); c != EOF && c != '\n'; c = std::getc(fp)) {
        if (!Blank(c) && !inWord) ++words;
        inWord = !Blank(c);
    }
    std::fseek(fp, start, SEEK_SET);
    return words;
}

// The word at the stream's position (at most 40 bytes of it), for a message;
// the stream is set back where it stood.
std::string WordHere(FILE* fp) {
    const long start = std::ftell(fp);
    std::string word;
    for (int c = std::getc(fp); c != EOF && c != '\n' && !Blank(c) && word.size() < 40; c = std::getc(fp)) {
        word.push_back(static_cast<char>(c));
    }
    std::fseek(fp, start, SEEK_SET);
    return word;
}

}  // namespace

RecordLine ReadRecordLine(FILE* fp, const std::string& name, int status, const char* layout,
                          std::initializer_list<ValueRef> values) {
    int c = std::getc(fp);
    while (c == '\n' || Blank(c)) c = std::getc(fp);
    if (c == EOF) return RecordLine::End;
    std::ungetc(c, fp);
    const size_t words = WordsToLineEnd(fp);
    size_t read = 0;
    for (const ValueRef& v : values) {
        // A short line stops the reads at its own end instead of taking values from the next line;
        // the count check below then refuses it.
        if (read == words) break;
        if (v.kind() == ValueRef::Kind::Letter) {
            if (std::fscanf(fp, " %c", static_cast<char*>(v.target())) != 1) break;
        } else {
            const NumberWord got = ReadNumberWord(fp, v);
            if (got == NumberWord::NotWhole) RefuseNotWholeNumber(fp, name, status);
            if (got == NumberWord::None) {
                // Only a first word that is no number returns to the caller; the same at a later
                // word refuses the file.
                if (read == 0) return RecordLine::NotARecord;
                (void)std::fscanf(fp, "%*[ \t\r\v\f]");
                RefuseValueAtLine(fp, name, status, "'" + ShownBytes(WordHere(fp)) + "' is not a number");
            }
        }
        ++read;
    }
    // For example, "1 2 3" read against five values gives "holds 3 values, and each line gives 5";
    // a line with too many words is refused the same way.
    if (words != values.size()) {
        char what[200];
        std::snprintf(what, sizeof what, "the line holds %zu values, and each line gives %zu (%s)", words,
                      values.size(), layout);
        RefuseValueAtLine(fp, name, status, what);
    }
    return RecordLine::Record;
}

void ReportStopBeforeRecords(FILE* fp, const std::string& name, int status, size_t count) {
    const long at = std::ftell(fp);
    int c = std::getc(fp);
    while (c != EOF && c != '\n') c = std::getc(fp);
    // A later line of `count` words, the first of them like a number.
    bool more = false;
    while (!more && c != EOF) {
        size_t words = 0;
        bool inWord = false, numberFirst = false;
        std::string first;
        for (c = std::getc(fp); c != EOF && c != '\n'; c = std::getc(fp)) {
            if (!Blank(c) && !inWord) ++words;
            inWord = !Blank(c);
            if (inWord && words == 1 && first.size() < 8) first.push_back(static_cast<char>(c));
        }
        numberFirst = StartsLikeNumber(first);
        // A later line counts only if it has exactly `count` words and its first word starts like
        // a number.
        more = words == count && numberFirst;
    }
    // ReportEarlyStop gets the stream back at the refused line, with `at` naming it.
    std::fseek(fp, at, SEEK_SET);
    ReportEarlyStop(fp, name, at, more, status);
}
