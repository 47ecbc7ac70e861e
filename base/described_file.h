// One reader for the engine's table inputs, driven by a description of each
// file: its records, how each is known, its fields with their units and
// ranges, where notes may stand and how the file ends. Every byte is read,
// so a long note or a stray byte cannot end the reading early and drop the
// records after it; a record that is damaged is refused naming the file,
// the line and the field, never half taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_input.h"

struct FileRecord;

// One value of a record.
struct FieldSpec {
    enum class Kind {
        Int,   // wholly an int within 32 bits
        Real,  // wholly a finite real
        Word,  // any word (the reader of the file checks it)
        // Characters as they stand, blanks and all, which the file's own
        // reader takes byte by byte (a window of letters, a title); read here
        // as a word, whatever it holds.
        Text,
    };
    std::string name;  // as the manual names it: "epsilon", "ks", "x"
    Kind kind = Kind::Real;
    std::string unit;  // "m", "m/s", "" for a count or an index
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
    bool aboveLeast = false;  // the least value itself is out (a positive value)
    // The range in the manual's words when the bounds come from the run
    // (the grid, the sizes): "a column of the grid"; empty when the bounds
    // say it all.
    std::string rangeWords;
    // The same for the manual, where the run's own bounds (a message may
    // give them as numbers) are said in words: "a column of the grid".
    std::string manualRange;
    // How often the field repeats, for fields whose count the run or an
    // earlier value of the record gives; null for once. `countWords` says it
    // for the manual ("one per inflow group and size").
    std::function<int(const FileRecord&)> repeat;
    std::string countWords;
    // Repeats while the record's line holds values: the line's length gives
    // the count, for records whose forms differ in length (the file's reader
    // checks the count). With `next`, the record ends where such a field
    // meets the line's end.
    bool toLineEnd = false;
    // How a writer of the file writes the value, with the blanks around it
    // (" %lf", "%e "); empty: "%d" or "%.10g" after a blank.
    std::string format;
    // For a word that stands as it is (the unit after a time: "seconds"):
    // read, the word must be this one; written, it takes no value.
    std::string literal;
    // The run's status when this field is refused (missing, not a number of
    // its kind, out of its range), where a file's values and its indexes
    // always ended the run differently; 0: the file's own.
    int status = 0;
    // What the value is to the file's reader, in that reader's own numbering
    // (a `timei` value's TimeiRole), for a reader that takes the values of
    // records of many shapes by what they are rather than by their place; 0:
    // none of its own.
    int role = 0;
    // A value outside the range is kept, and its reader warns: the range is
    // no refusal (a switch that a run tolerates), only the manual's word.
    bool keptOutside = false;

    // The range as a message and the manual give it: "from 0 to 1",
    // "above 0", "" for any finite value.
    std::string rangeText() const;
    bool inRange(double v) const;
    // A word or text: no number.
    bool wordLike() const { return kind == Kind::Word || kind == Kind::Text; }
};

// The fields as descriptions write them.
FieldSpec IntField(std::string name, double least, double most, std::string unit = "");
FieldSpec RealField(std::string name, std::string unit, double least, double most, bool aboveLeast = false);
FieldSpec WordField(std::string name);
FieldSpec LiteralField(std::string name, std::string word, std::string format);

// One kind of record of a file.
struct RecordSpec {
    char key = 0;      // the letter that starts the record; 0: every line of values is one
    std::string name;  // "D line"
    std::vector<FieldSpec> fields;
    // Whether a record may go on on the following lines (the values of a
    // record read as a stream of numbers, as tables of many values were
    // always written); otherwise a record ends with its line.
    bool spansLines = false;
    // For a record whose next field depends on the values before it in a
    // way `repeat` cannot say (items of mixed shapes): the next field, null
    // at the record's end. `fields` still lists them all for the manual.
    std::function<const FieldSpec*(const FileRecord&)> next;
    // Known by place as the file's first record (a head line of counts),
    // read once; the other records by place follow it. Whatever stands where
    // it is due is read as it, so that damage there is refused as a damaged
    // head.
    bool head = false;
    // Known by a whole leading word instead of a letter ("uniform", or the
    // "(" that opens a bracketed list); written before the values.
    std::string keyWord;
    // A one-char word that closes the record (a bracketed list's ')'): it,
    // or the end of the file, must follow the values, and with it the data
    // end; the rest of the file is its own form's (the entries of an
    // OpenFOAM dictionary after the field), read as text and not as records.
    // Written after the last value.
    char closes = 0;
    // For records known by place that come in turn (the node lines, then
    // the column lines): how many of this kind there are before the next
    // kind's; null for as many as follow.
    std::function<long()> inTurn;
    // Values past the first `leastValues` may be left off (they keep what
    // the run had): the record then ends at its line's end, or where a word
    // that is no number stands in a number's place; a record that spans
    // lines goes on over the next line while numbers follow.
    size_t leastValues = SIZE_MAX;
    // Its letter standing alone starts the record only when a number (or a
    // damaged one) follows it on its line; otherwise it is a word of a note
    // ("see the F data sets").
    bool numberFollows = false;
    // With an `order`: the file may end where a record of this kind is due
    // (what it leaves out keeps its default, as stored files rely on);
    // anywhere else a file that ends while its order gives a record is cut.
    bool mayBeCut = false;
    // The fields (by place) that name the entry a record gives (a column's i
    // and j, a point of a table, a size): the same entry given again with
    // other values is refused naming both lines, as which is meant is not
    // known. Records of one `entry` name share their entries (a column's
    // profile given by a V and by a C record); `entry` names them in messages.
    std::vector<size_t> names;
    std::string entry;
    // With `names`: the entries fill a table, every whole value of each name
    // from the least given (or the field's least, where it is finite) up to
    // the most given (or the field's most): an entry left out is refused,
    // where it would read as nothing.
    bool fillsTable = false;
    // A record that only sets up the records after it (sizes, a mode): a
    // file of such records alone holds no data, and is refused as an empty
    // one is.
    bool setsUp = false;
    // A record after which the entries are another set (those of another
    // time): an entry of the set before it may be given again.
    bool newSet = false;
};

RecordSpec Record(char key, std::string name, std::vector<FieldSpec> fields, bool spansLines = false);

struct FileDescription {
    std::string file;  // the file's name in the project
    int status = -6;   // the run's status when the file is refused
    std::vector<RecordSpec> records;
    // Notes: with them, a word that neither starts a record nor belongs to
    // one is a note, up to the end of its line or the next record's letter;
    // without them every word must belong to a record.
    bool notes = false;
    // Each record and each note stands on a line of its own, as the file's
    // writer puts them: a note runs to its line's end, and anything after a
    // record's values on its line (a word, another record) is refused.
    bool ownLines = false;
    // The first lines of the file are its head, of free text (a title, the
    // time it stands at) that the file's own reader reads and checks; they
    // are passed over here, and counted.
    long headLines = 0;
    std::vector<std::string> headWords;  // for the manual: what each head line holds
    // The longest line the file may hold (a line of every bed layer of a
    // column is long); a longer one is refused.
    size_t longestLine = kLongestInputLine;
    // With notes: a number where no record stands is a word of a note too (a
    // line of free text may start with one); without, it is refused there.
    bool numbersInNotes = false;
    // With notes: a number stands only in a record. A note that holds one
    // (a remark around numbers, a record typed with a small or another
    // letter: `m 2.5 1.1`, `x2.5 1.1`) is refused at its line, where it would
    // otherwise drop the values without a word.
    bool numbersOnlyInRecords = false;
    // For files of records known by place, which never had notes: a line of
    // text ends the data (a footer); `boogie` names it, and when lines of
    // values follow it the file is refused, as they would be left out.
    bool textEnds = false;
    // For a file of records by place whose kinds follow one another as the
    // file's own counts say (a head line of counts, then so many lines of
    // each kind): the record of `file` (this description, as the reader
    // holds it) due after `read` records, `last` being the one read last
    // (when `read` is above 0); null where the file ends. Null: the head
    // record, if any, then every line the other record by place.
    std::function<const RecordSpec*(const FileDescription& file, long read, const FileRecord& last)> order;
    // A letter that ends the data (what follows it is not read); 0 for none.
    char endLetter = 0;
    // At most this many records are read (a count the run gives); the lines
    // after them are named in `boogie`, not read. Negative: no limit.
    long mostRecords = -1;
    std::string mostRecordsWords = "lines";  // what they are, for that note: "node lines (5 NX NY)"
    // A file that is there and holds no record is refused (a blank file
    // would otherwise turn a feature off without a word).
    bool needsRecord = true;
    std::string lineEndWords;  // for the manual: how the file ends
    // A byte 0xFF (what a writer of C's end-of-file value leaves) ends the
    // data when only blank follows it; with more after it the file is
    // refused there. Without it, 0xFF is a byte of no text like any other.
    bool byteFFEnds = false;
    // The file's own refusal, for a file whose refusals carry a report of
    // their own (what was read before it, codes of its own): called with the
    // record and the field being read (null where none is), the line (0: the
    // file as a whole) and what is wrong. It must not return: it ends the
    // run, or throws for the file's reader to catch. Null: the reader's own
    // message, with the description's status.
    std::function<void(const RecordSpec* record, const FieldSpec* field, long line, const std::string& what)> refuse;
    // Bytes that are words of their own wherever they stand, for files whose
    // lists are bracketed without blanks ("4(1 1 0.5 0);").
    std::string ownWords;
    // For a file whose records follow a head of its own form (an OpenFOAM
    // field's FoamFile dictionary): called with each line from the first
    // until it gives the place in the line where the records start; the
    // lines before are read as text, not as records. Word places on that
    // line count from there. Null: the records start at the first byte.
    std::function<size_t(std::string_view line)> dataStart;
};

FileDescription Description(std::string file, int status, std::vector<RecordSpec> records);

// A record as read: its kind, its line, and each value with the word it was
// read from.
struct FileRecord {
    const RecordSpec* spec = nullptr;
    long line = 0;      // the line of its first word
    long lastLine = 0;  // the line of its last value
    std::vector<double> values;
    std::vector<std::string> words;
    std::vector<const FieldSpec*> fields;
    // Where each value stands: its line, and its place among the words of
    // that line (from 0), for messages and for the tests that damage it.
    std::vector<long> valueLines;
    std::vector<size_t> valueWords;
    char key() const { return spec ? spec->key : 0; }
    int integer(size_t k) const { return static_cast<int>(values.at(k)); }
};

// The lines of a file of counted records that give again what the line
// before them gave: a line given twice pushes every line after it one down,
// and the file then goes on past its counts, where the refusal names the
// repeat rather than only the line past the counts.
class RepeatedLines {
public:
    void note(long before, long line) {
        if (count_++ == 0) {
            before_ = before;
            line_ = line;
        }
    }
    // What the refusal adds ("; line 12 gives again what line 11 gives:
    // ..."), or "" when no line repeats the one before it.
    std::string words() const;

private:
    long before_ = 0;
    long line_ = 0;
    long count_ = 0;
};

class DescribedReader {
public:
    // Reads `fp` (opened by the caller, e.g. with OpenInputFile) as
    // `description` says.
    DescribedReader(const FileDescription& description, FILE* fp);

    // The next record; false at the file's described end. Any damage
    // refuses the file with the description's status.
    bool next(FileRecord& record);

    // Refuses the file for record `record`'s value `k` (which passed the
    // description's own checks but not the reader's: an index outside the
    // grid, a time that falls), naming the line and the field.
    // `status` is the run's, 0 for the description's.
    [[noreturn]] void refuseValue(const FileRecord& record, size_t k, const std::string& what, int status = 0) const;
    // Refuses the file at `line` for `what`.
    [[noreturn]] void refuseAt(long line, const std::string& what, int status = 0) const;
    // Passes over `record`, an entry a stored file may carry for what holds
    // nothing in this run (a column without cells): `boogie` names its line
    // and `why` ("column (0,3) holds no cells"), and at the file's end how
    // many more were passed over.
    void passOver(const FileRecord& record, const std::string& why);

    const FileDescription& description() const { return description_; }
    long records() const { return count_; }

private:
    bool nextWord(std::string_view& word, long& line);
    void pushBack(std::string_view word, long line);
    bool fillLine();
    const RecordSpec* keyed(std::string_view word, std::string_view& rest) const;
    bool numberAfter(std::string_view word) const;
    bool valueFollows(const RecordSpec& spec, const FieldSpec& field);
    const RecordSpec* positional() const;
    void readValues(FileRecord& record, const RecordSpec& spec, std::string_view first, long firstLine);
    bool readField(FileRecord& record, const FieldSpec& field, size_t index);
    void afterRecord(const FileRecord& record);
    void namePassedOver(long line);
    void passNote(std::string_view first, long line);
    std::string recordLetters() const;
    const RecordSpec* keyTypedOtherwise(std::string_view word) const;
    [[noreturn]] void refuseWord(long line, const std::string& what) const;
    [[noreturn]] void refuseIn(const RecordSpec* record, const FieldSpec* field, long line, const std::string& what,
                               int status = 0) const;
    bool onlyBlankFollows();
    void closeRecord(const FileRecord& record);

    const FileDescription& description_;
    TextLines lines_;
    std::string text_;              // the current line
    std::vector<std::string_view> lineWords_;
    size_t at_ = 0;                 // next word of the line
    size_t pendingAt_ = 0;
    long line_ = 0;
    bool fileEnded_ = false;
    bool ended_ = false;            // the described end was reached
    bool pending_ = false;
    std::string pendingWord_;
    long pendingLine_ = 0;
    long count_ = 0;
    bool dataStarted_ = false;      // past the head that `dataStart` passes over
    long placed_ = 0;               // records by place, not heads, read
    bool endsAfterLine_ = false;    // a byte 0xFF ended the data on this line
    const RecordSpec* due_ = nullptr;          // with an order: the record due next
    const RecordSpec* reading_ = nullptr;      // the record being read
    const FieldSpec* readingField_ = nullptr;  // and its field
    // The entries given so far (the records with `names`), and whether a
    // record with data (not `setsUp`) was read.
    struct Entries;
    std::shared_ptr<Entries> entries_;
    bool data_ = false;
    long passedOver_ = 0;
    long firstPassedOver_ = 0;
    // With an order: the last record by place, to find the lines given twice.
    const RecordSpec* placedSpec_ = nullptr;
    std::vector<std::string> placedWords_;
    long placedLine_ = 0;
    RepeatedLines repeats_;
    void noteEntry(const FileRecord& record);
    void atEnd();
};

// Writes one record of `spec` (its letter or word, then `values` in the
// order and format of its fields, its closing word, then the line end), so that the file's writer and
// its reader take their fields from one description. False when a value is
// missing or the stream takes it not whole.
bool WriteDescribedRecord(FILE* fp, const RecordSpec& spec, const std::vector<double>& values);

// Why `word` cannot stand as value `index` of a record of `spec`, its
// `field`, in the words of the reader's refusals; empty when it can, with
// the value in `value` (0 for a word). For a reader that finds a record's
// words itself.
std::string FieldFault(const RecordSpec& spec, const FieldSpec& field, size_t index, std::string_view word,
                       double* value = nullptr);

// A line that is no text, byte `bad` (from 0) the first that is not; and one
// whose byte 0xFF at `bad`, which ends the data, has more than blanks after
// it: in the reader's words.
std::string NotTextFault(std::string_view line, size_t bad);
std::string ByteFFFault(size_t bad);

// That a record of `spec` ends where its value `index` (`field`) is due:
// `where` says how ("its line ends").
std::string TooFewValues(const RecordSpec& spec, const FieldSpec& field, size_t index, const std::string& where);

// Refuses the file of `description` at `line` (0: the file as a whole) for
// `what`, as its reader does: the description's own refusal when it has
// one, else the reader's message, ending the run with `status` (the
// description's when 0).
[[noreturn]] void RefuseDescribedFile(const FileDescription& description, const RecordSpec* record,
                                      const FieldSpec* field, long line, const std::string& what, int status = 0);

// Reads the whole file as described; for the tests and for readers that
// take every record before they check them together.
std::vector<FileRecord> ReadDescribedFile(const FileDescription& description, FILE* fp);

// Whether bytes are text: UTF-8, as editors write notes in any language.
// False with the place (from 0) of the first byte that is not.
bool IsText(std::string_view bytes, size_t* bad);
