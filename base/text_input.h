// Reading the engine's text inputs: a file that closes itself on every way
// out, and whole numbers read from words and lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Opens the input file `name` for reading (mode "r" or "rb"), but only a
// regular file (after symbolic links). Anything else of that name is never
// opened so that it could block or stream: a named pipe would hold the run
// at the open, a device such as /dev/zero never ends, a directory reads as
// an empty file. Null when the file cannot be opened; when the name is
// something else than a regular file, `kind` (if given) then says what it
// is ("a directory", "a named pipe", "a device", "a socket"), and is null
// otherwise. `kind` may be null.
FILE* OpenRegularInput(const char* name, const char* mode, const char** kind);
// A file that is there but that the run cannot read (it may not, a loop of
// symbolic links, an input/output error) is no missing one either: `kind`
// then says so ("a symbolic link in a loop"), and UnreadableInput(kind) is
// true. NotReadWords(kind) words either for a message after the file's
// name: "is a directory, not a file", "cannot be read: it is a file this
// run may not read (permission denied)"; "" for null.
bool UnreadableInput(const char* kind);
std::string NotReadWords(const char* kind);

// True when something other than white space follows in `fp` (which is read
// to there).
bool MoreThanBlanksFollow(FILE* fp);

// Opens `control` for a pass over it. One that is not a regular file is
// named in the log ("Error: 'control' is a named pipe, not a file") and
// null is returned: the caller refuses it as it refuses a missing one.
// `kind`, when given, says what it is then (null otherwise).
FILE* OpenControlFile(const char** kind = nullptr);

// The same as OpenRegularInput, but an input that is not a regular file is refused, naming it
// ("Error: 'timei' is a directory, not a file"), and the run ends with
// status kInputNotAFileStatus.
FILE* OpenInputFile(const char* name, const char* mode = "r");

// The longest line a text input may hold. Far above any line the engine
// writes (a cell record, a node line); a file of one endless line is damage,
// and reading it whole would take all memory.
inline constexpr size_t kLongestInputLine = 65536;

// The lines of a text input, one at a time, each checked as it is read. A
// line ends at LF, or CR LF, or the end of the file (a last line without its
// end is taken). A line that holds a NUL or another control byte (any byte
// below 32 but a tab, and 127), a CR not before a line end included, or one
// longer than `longest`, is no line of a text file: with a `status` the file
// is refused, naming the line and the byte ("Error reading the 'con2res'
// file at line 4: it holds the control byte \x00, byte 7 of the line"),
// and the run ends with it; with none (0) the reading stops there and
// fault() says why, for the caller's own refusal. Spaces that are no ASCII
// blank (a no-break space U+00A0, the typesetting spaces) and marks that
// show nothing (a byte-order mark U+FEFF, a zero-width space, a direction
// mark) are given as blanks of their length wherever they stand: a line
// pasted from a web page, or two files joined each with its mark, put them
// before a record's letter.
class TextLines {
public:
    TextLines(FILE* fp, std::string name, int status = 0, size_t longest = kLongestInputLine)
        : fp_(fp), name_(std::move(name)), status_(status), longest_(longest) {}

    // The next line, without its end; false at the end of the file, or when
    // the line cannot be taken (fault()).
    bool next(std::string& line);
    // The number (from 1) of the line last read, or of the one refused.
    long line() const { return line_; }
    // The line last read ended with a line end (not the end of the file).
    bool ended() const { return ended_; }
    // Why the reading stopped before the end of the file ("" when it did
    // not): "it holds the control byte \x00, byte 7 of the line".
    const std::string& fault() const { return fault_; }
    // The fault is a line longer than `longest` (the reader's own words may
    // say so).
    bool tooLong() const { return tooLong_; }
    const std::string& name() const { return name_; }
    // Refuses the file at the line last read, for `what`, and ends the run
    // with `status` (the reader's own when 0 is given).
    [[noreturn]] void refuse(const std::string& what, int status = 0) const;

private:
    FILE* fp_;
    std::string name_;
    int status_;
    size_t longest_;
    long line_ = 0;
    bool ended_ = false;
    bool tooLong_ = false;
    std::string fault_;
};

// Puts blanks of their length in place of the spaces and marks that
// TextLines gives as blanks, in `bytes` (a line, or a whole text whose
// offsets must stay).
void BlankInvisibleMarks(std::string& bytes);

// Closes its FILE* on every way out, including a run that ends.
class InputFile {
public:
    explicit InputFile(const char* name, const char* mode = "r") : fp_(OpenInputFile(name, mode)) {}
    // Takes over a stream opened otherwise (null for none).
    explicit InputFile(FILE* fp) : fp_(fp) {}
    ~InputFile() {
        if (fp_) std::fclose(fp_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    FILE* get() const { return fp_; }
    explicit operator bool() const { return fp_ != nullptr; }

private:
    FILE* fp_;
};

// One target of a read of numbers: an int, a double or a letter (the next
// byte that is not white space).
class ValueRef {
public:
    enum class Kind { Int, Real, Letter };
    ValueRef(int* p) : kind_(Kind::Int), p_(p) {}        // NOLINT(google-explicit-constructor)
    ValueRef(double* p) : kind_(Kind::Real), p_(p) {}    // NOLINT(google-explicit-constructor)
    ValueRef(char* p) : kind_(Kind::Letter), p_(p) {}    // NOLINT(google-explicit-constructor)
    Kind kind() const { return kind_; }
    void* target() const { return p_; }

private:
    Kind kind_;
    void* p_;
};

// What stands where a number is due.
enum class NumberWord {
    Number,    // a word wholly the number of its place: read, the stream is after it
    None,      // the end of the file, or a word that does not start like a number
    NotWhole,  // a word that starts like one but is not wholly one (1,5 0x10 5e2 for an int), or is
               // a spelling of a value that is not finite (nan, inf) or beyond the type
};

// Reads the word where number `v` (an int or a double) is due: white space
// is skipped, and the word ends at white space, the end of the file, a byte
// 255 or a byte among `ends` (the letters of data sets that may stand right
// against a value). Unless the word was the number, the stream is left
// before it, so that its line can be named or the word read otherwise.
NumberWord ReadNumberWord(FILE* fp, const ValueRef& v, const char* ends = "");

// Reads values in order, each a whole word (ReadNumberWord), as a formatted
// read would: the count read before a place that holds none, or EOF when the
// file ends before the first. A word that is not wholly a number refuses
// file `name` with its line (RefuseNotWholeNumber) and ends the run with
// `status`: half of a damaged value must never pass for the value.
int ReadRecord(FILE* fp, const std::string& name, int status, std::initializer_list<ValueRef> values);

// Refuses file `name` for the word at the stream's position, which is not
// wholly a number (NumberWord::NotWhole), naming the line and the word, and
// ends the run with `status`.
[[noreturn]] void RefuseNotWholeNumber(FILE* fp, const std::string& name, int status);

// A word where a number is due that a formatted read would take for the
// start of one (or for nan or inf), but that is not wholly a number: damage,
// not the end of the records. NotWholeNumber says why, as RefuseNotWholeNumber
// does ("'9,590' is not wholly a number of its kind").
bool DamagedNumber(std::string_view word);
std::string NotWholeNumber(std::string_view word);

// A read of one real that refuses what is not wholly a finite number
// (ReadNumberWord): such a value counts as not converted, its target keeps
// what it had and the stream stays before it.
bool ReadFiniteReal(FILE* fp, double* value);
// A formatted read of an int within 32 bits (the numbers of the data sets of
// `control`, which prose may follow closely); false, keeping the target,
// when none stands there.
bool ReadInt32(FILE* fp, int* value);

// The line (from 1) that byte `offset` of the open file `fp` stands on; the
// file is read again from its start and left at `offset`. For error messages:
// it costs a pass over the file up to there.
long LineAtOffset(FILE* fp, long offset);

// A value of file `name` that is not a finite number (nan, inf) would reach
// the grid and every field computed on it: refuses the file with the line
// it stands on (the line of the stream's position) and ends the run with
// `status`.
[[noreturn]] void RefuseNotFiniteValue(FILE* fp, const std::string& name, int status);

// Words that must be wholly one number. A formatted read takes the start of
// a word and leaves the rest: 5 of 5e2 for an int, 6.3 of "6.3e- 04" with the
// next word borrowed, 1 of 1,5, 0 or 16 of 0x10. These take the whole word or
// nothing: an int is an optional sign and decimal digits within 32 bits; a
// real is decimal digits with an optional point and exponent, and finite (no
// hexadecimal form, no nan or inf). A byte inside the word that is neither
// (a NUL included) makes it no number.
bool WholeInt(std::string_view word, int* value);
bool WholeReal(std::string_view word, double* value);
// True when a reader of numbers would take the word for the start of one:
// a digit, or a sign or a point before a digit.
bool StartsLikeNumber(std::string_view word);

// The words of a line between blanks (space, tab, CR, LF), as views into it.
// False, with the first `most` words kept, when the line holds more.
bool SplitWords(std::string_view line, std::vector<std::string_view>& words, size_t most = SIZE_MAX);

// A reader of lines that stopped at `line`, before the end of the file (an
// entry it cannot read), which holds `text` (from its first word on): logs
// the line and what stands there, and when `moreFollow` (entries after it
// that the reading would leave out) refuses the file and ends the run with
// `status`.
void ReportEarlyStopAt(const std::string& name, long line, std::string_view text, bool moreFollow, int status);

// Levels (bed, water surface, fixed bed) in metres. One beyond this magnitude
// is a damaged value whatever the datum of the project: it would stretch
// every cell of its column and the metric built on it.
inline constexpr double kLevelLimit = 1e6;
inline bool LevelInRange(double z) { return z >= -kLevelLimit && z <= kLevelLimit; }

// Plan coordinates (x and y of nodes and points) in metres. No datum puts a
// river this far out (the earth's circumference is 4e7 m); a grid so far out
// loses its cells to rounding.
inline constexpr double kCoordinateLimit = 1e9;
inline bool CoordinatesInRange(double x, double y) {
    return x >= -kCoordinateLimit && x <= kCoordinateLimit && y >= -kCoordinateLimit && y <= kCoordinateLimit;
}

// Bytes of an input as a message can show them: plain text as it is, every
// other byte (a byte-order mark, a stray 0xFF) in hex, "\\xFF".
std::string ShownBytes(std::string_view bytes);

// A value of file `name` that no run can use (`what` says why, e.g. "a level
// of 1e+300 m lies beyond 1e+06 m"): refuses the file with the line of the
// stream's position and ends the run with `status`.
[[noreturn]] void RefuseValueAtLine(FILE* fp, const std::string& name, int status, const std::string& what);

// Refuses level `z` of file `name` as out of range; see kLevelLimit.
[[noreturn]] void RefuseLevel(FILE* fp, const std::string& name, int status, double z);
