// The one pass over `control`. The file's bytes are read once; the scan for
// data-set letters runs the handlers over them, and in the same pass every
// line is checked as text and every data set the scan takes is checked as
// the description of `control` reads it (its number, and each value after
// those its handler took). The block ranges (B) are kept as their records
// and applied once the grid is allocated.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "base/text_input.h"
#include "input/control_reader.h"
#include "input/file_descriptions.h"
#include "input/kread.h"

namespace {

constexpr int kByteEndOfPass = 255;
// A `control` whose data sets cannot all be read, as one that cannot be read.
constexpr int kControlUnreadableStatus = -4;
// The letters a value ends at, as the handlers read them.
constexpr const char* kDataSetLetterSet = "FGHIKLMNPQSTW";

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool LikeNumber(std::string_view word) { return StartsLikeNumber(word) || DamagedNumber(word); }

// The bytes of `control` with the place where each line starts.
class ControlText {
public:
    explicit ControlText(const std::string& bytes) : bytes_(bytes) {
        starts_.push_back(0);
        for (size_t k = 0; k < bytes_.size(); ++k) {
            if (bytes_[k] == '\n') starts_.push_back(static_cast<long>(k) + 1);
        }
    }
    const std::string& bytes() const { return bytes_; }
    // The line (from 1) of byte `offset`.
    long lineOf(long offset) const {
        return static_cast<long>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
    }
    // Its place in its line as the lines are read as text: a byte-order mark
    // opening the file is no part of the first line.
    size_t columnOf(long offset) const {
        const long line = lineOf(offset);
        long column = offset - starts_[static_cast<size_t>(line - 1)];
        if (line == 1 && marked()) column -= 3;
        return static_cast<size_t>(std::max(column, 0L));
    }
    // The offset of place `column` of line `line` read as text.
    long offsetOf(long line, size_t column) const {
        if (line < 1 || line > static_cast<long>(starts_.size())) return static_cast<long>(bytes_.size());
        return starts_[static_cast<size_t>(line - 1)] + static_cast<long>(column) + (line == 1 && marked() ? 3 : 0);
    }

private:
    bool marked() const { return bytes_.compare(0, 3, "\xEF\xBB\xBF") == 0; }

    const std::string& bytes_;
    std::vector<long> starts_;
};

// The first line where a space or mark that shows nothing stands between two
// digits ("1" NBSP "1"): one number with a space inside, or two values? Read
// as a blank, the second half would pass for a note; the line is refused when
// the reading reaches it.
struct MarkInNumber {
    long line = 0;
    std::string what;
};
MarkInNumber& FirstMarkInNumber() {
    static MarkInNumber first;
    return first;
}

// The scan stops at a byte 255; the data sets after it would silently keep
// their defaults (the grid sizes, the iteration count, the results asked for).
[[noreturn]] void RefuseStopAtByte255(long line) {
    FailWithLog(kControlUnreadableStatus,
                "Error: the reading of 'control' stopped at line %ld, at a byte 255, before the end of the "
                "file: the data sets after it would not be read\n",
                line);
}

// The lines of `control` as text: a byte that is not text, a control byte,
// a line too long for any reader refuse the file once the pass reaches that
// line; a data set's values that look ahead to it see the text end there,
// so that a data set on it is refused for what its handler finds first, as
// it always was. A byte 255 ends the text when only blanks follow it.
class ControlLines {
public:
    ControlLines(const ControlText& text, const FileDescription& description)
        : text_(text), description_(description),
          fp_(text.bytes().empty()
                  ? nullptr
                  : fmemopen(const_cast<char*>(text.bytes().data()), text.bytes().size(), "r")),
          lines_(fp_, description.file, 0, description.longestLine) {}
    ~ControlLines() {
        if (fp_) std::fclose(fp_);
    }
    ControlLines(const ControlLines&) = delete;
    ControlLines& operator=(const ControlLines&) = delete;

    // Line `n` (from 1) as text; null past the end of the text or at a line
    // that cannot be taken.
    const std::string* line(long n) {
        while (static_cast<long>(texts_.size()) < n && read()) {
        }
        return n >= 1 && n <= static_cast<long>(texts_.size()) ? &texts_[static_cast<size_t>(n - 1)] : nullptr;
    }
    // Refuses the file when a line up to `n` cannot be taken.
    void checkThrough(long n) {
        line(n);
        if (faultLine_ > 0 && faultLine_ <= n) refuse();
    }
    void checkAll() {
        while (read()) {
        }
        if (faultLine_ > 0) refuse();
    }

private:
    [[noreturn]] void refuse() const {
        if (stopsAtByte255_) RefuseStopAtByte255(faultLine_);
        RefuseDescribedFile(description_, nullptr, nullptr, faultLine_, fault_);
    }

    // Line `at` cannot be taken, for `what`: the text ends before it.
    bool fault(long at, const std::string& what, bool stopsAtByte255 = false) {
        faultLine_ = at;
        fault_ = what;
        stopsAtByte255_ = stopsAtByte255;
        ended_ = true;
        return false;
    }

    bool read() {
        if (ended_ || !fp_) return false;
        std::string text;
        if (!lines_.next(text)) {
            if (!lines_.fault().empty()) return fault(lines_.line(), lines_.fault());
            ended_ = true;
            return false;
        }
        const long at = lines_.line();
        if (at == FirstMarkInNumber().line) return fault(at, FirstMarkInNumber().what);
        size_t bad = 0;
        if (!IsText(text, &bad) && text[bad] == '\xFF') {
            // Where the scan would stop, as it does (a data set's values
            // looked ahead to this line).
            const long stop = text_.offsetOf(at, bad);
            const std::string& bytes = text_.bytes();
            if (bytes.find_first_not_of(" \t\n\v\f\r", static_cast<size_t>(stop) + 1) != std::string::npos) {
                return fault(at, "", true);
            }
            if (!onlyBlankFollows(text, bad)) return fault(at, ByteFFFault(bad));
            text.resize(bad);
            ended_ = true;
        }
        if (!IsText(text, &bad)) return fault(at, NotTextFault(text, bad));
        texts_.push_back(std::move(text));
        return true;
    }

    // After the byte 255 at `bad`: whether the rest of its line and every
    // line after it are blank.
    bool onlyBlankFollows(const std::string& text, size_t bad) {
        if (text.find_first_not_of(" \t\r", bad + 1) != std::string::npos) return false;
        std::string rest;
        while (lines_.next(rest)) {
            if (rest.find_first_not_of(" \t\r") != std::string::npos) return false;
        }
        return lines_.fault().empty();
    }

    const ControlText& text_;
    const FileDescription& description_;
    FILE* fp_;
    TextLines lines_;
    // A deque: the words of a line are views into its text.
    std::deque<std::string> texts_;
    bool ended_ = false;
    long faultLine_ = 0;
    std::string fault_;
    bool stopsAtByte255_ = false;
};

// A data set as the description of `control` reads it from its letter: its
// number (and second number), the letters of the items that take them, and
// the values while numbers follow, on its line and on the lines after it.
// Each must be wholly a number of its field, within its range.
// A data set's record read before its handler runs: the handler takes its
// numbers from it, and the refusal the description gives the record waits
// until the handler has read its values, whose own message has always come
// first.
struct ReadAhead {
    std::vector<ControlValues::Number> numbers;
    bool refused = false;
    const RecordSpec* spec = nullptr;
    const FieldSpec* field = nullptr;
    long line = 0;
    std::string what;
    int status = 0;
    // The refusal is one of a place's own range or kind only: any number of
    // the letter would have stood there.
    bool own = false;
    // Set before the reading: such a refusal does not end it (a B record's
    // values, all of which its handler takes later).
    bool readOn = false;
    // Where the values' words start and end in the text.
    long from = -1;
    long to = -1;
};

class RecordCheck {
public:
    RecordCheck(const ControlText& text, ControlLines& lines, const FileDescription& description)
        : text_(text), lines_(lines), description_(description) {}

    // Whether the description takes the word at `column` of line `line` for
    // the start of a record: a letter opening a word, against its number or
    // before one on its line.
    bool startsRecord(long line, size_t column) {
        if (!find(line, column) || offset_ != 0) return false;
        return keyed(words_[at_ - 1], at_) != nullptr;
    }

    // The record of the data set whose letter stands at `column` of line
    // `line`, refused as the description refuses it; with `ahead`, the
    // refusal is kept there instead, with where each number stands.
    FileRecord check(long line, size_t column, ReadAhead* ahead = nullptr) {
        FileRecord record;
        if (!find(line, column)) return record;
        const std::string_view letterWord = words_[at_ - 1];
        const std::string_view first = letterWord.substr(offset_ + 1);
        const RecordSpec* spec = specOf(letterWord[offset_]);
        if (!spec) return record;
        // False when the refusal is kept for later and the reading ends. A
        // word that is no number of the letter at all outweighs a range
        // refused before it, as it was refused in the pass before the places
        // had ranges of their own.
        const auto refuse = [&](const FieldSpec* f, long at, std::string what, bool own = false) {
            if (!ahead) RefuseDescribedFile(description_, spec, f, at, what, f->status);
            if (!ahead->refused || (ahead->own && !own)) {
                ahead->refused = true;
                ahead->spec = spec;
                ahead->field = f;
                ahead->line = at;
                ahead->what = std::move(what);
                ahead->status = f->status;
                ahead->own = own;
            }
            return ahead->readOn && own;
        };
        record.spec = spec;
        record.line = record.lastLine = line;
        size_t index = 0;
        for (const FieldSpec* f = spec->next(record); f != nullptr; f = spec->next(record)) {
            std::string_view word;
            long at = line_;
            if (index == 0 && !first.empty()) {
                word = first;
            } else if (index < spec->leastValues) {
                if (!nextWord(word, at, true) &&
                    !refuse(f, record.line, TooFewValues(*spec, *f, index, "the file ends inside it"))) {
                    return record;
                }
                if (!LikeNumber(word) && keyed(word, at_) != nullptr &&
                    !refuse(f, record.lastLine,
                            TooFewValues(*spec, *f, index, "the next record, on line " + std::to_string(at) + ", starts"))) {
                    return record;
                }
            } else if (f->wordLike()) {
                if (!nextWord(word, at, false)) break;
            } else {
                if (!valueFollows()) break;
                nextWord(word, at, true);
            }
            // A value written right against the next data set's letter ends
            // there, as the scan reads it (F 20 4F 24 2).
            const size_t next = f->wordLike() ? std::string_view::npos : nextDataSet(word);
            word = word.substr(0, next);
            double value = 0.0;
            bool own = false;
            const std::string fault = Fault(*spec, *f, index, word, &value, &own);
            if (!fault.empty() && !refuse(f, at, fault, own)) return record;
            if (ahead && index >= spec->leastValues) {
                const long place = text_.offsetOf(at, static_cast<size_t>(word.data() - lines_.line(at)->data()));
                if (ahead->from < 0) ahead->from = place;
                ahead->to = place + static_cast<long>(word.size());
                // A word refused is converted where it stands, and refused there.
                if (fault.empty() && !f->wordLike()) {
                    ahead->numbers.push_back({place, static_cast<long>(word.size()), f->kind == FieldSpec::Kind::Int, value});
                }
            }
            record.values.push_back(value);
            record.words.emplace_back(word);
            record.fields.push_back(f);
            record.valueLines.push_back(at);
            record.lastLine = at;
            ++index;
            if (next != std::string_view::npos) break;
        }
        return record;
    }

private:
    // Why `word` cannot stand as value `index`. A word that is no number at
    // all is named as any value's or any number's is; the range of its place
    // is named where the number lies outside it, which sets `own`.
    static std::string Fault(const RecordSpec& spec, const FieldSpec& field, size_t index, std::string_view word,
                             double* value, bool* own) {
        const std::string fault = FieldFault(spec, field, index, word, value);
        if (fault.empty() || field.wordLike()) return fault;
        // The places' own fields follow the letter's value of any number; the
        // numbers come before it.
        for (const FieldSpec& any : spec.fields) {
            if (any.name != "value") continue;
            FieldSpec plain = any;
            if (&field < &any) {
                plain = IntField(field.name, -2147483648.0, 2147483647.0);
                plain.rangeWords = "within 32 bits";
            } else if (&any == &field) {
                break;
            }
            const std::string anyFault = FieldFault(spec, plain, index, word, value);
            if (!anyFault.empty()) return anyFault;
            *own = true;
            break;
        }
        return fault;
    }

    const RecordSpec* specOf(char letter) const {
        for (const RecordSpec& r : description_.records) {
            if (r.key == letter) return &r;
        }
        return nullptr;
    }

    // Stands on the word of line `line` that holds `column`. A line of many
    // data sets is split once.
    bool find(long line, size_t column) {
        const std::string* text = lines_.line(line);
        if (!text) return false;
        if (line_ != line) {
            line_ = line;
            SplitWords(*text, words_);
        }
        const char* at = text->data() + column;
        const auto after = std::upper_bound(words_.begin(), words_.end(), at,
                                            [](const char* p, std::string_view w) { return p < w.data(); });
        if (after == words_.begin()) return false;
        const std::string_view word = *(after - 1);
        if (at >= word.data() + word.size()) return false;
        at_ = static_cast<size_t>(after - words_.begin());
        offset_ = static_cast<size_t>(at - word.data());
        return true;
    }

    // The record `word` (the word before place `after` of the line) starts,
    // as the description's reader knows one.
    const RecordSpec* keyed(std::string_view word, size_t after) const {
        const RecordSpec* spec = word.empty() ? nullptr : specOf(word[0]);
        if (!spec) return nullptr;
        const std::string_view rest = word.substr(1);
        if (rest.empty()) {
            const bool numberAfter = after < words_.size() && LikeNumber(words_[after]);
            return !spec->numberFollows || numberAfter ? spec : nullptr;
        }
        return LikeNumber(rest) ? spec : nullptr;
    }

    // Where in `word` (the word before place `at_` of the line) the next
    // data set starts: at its first data-set letter, when that letter starts
    // a record there; npos when none does.
    size_t nextDataSet(std::string_view word) const {
        const size_t letter = word.find_first_of(kDataSetLetterSet, 1);
        if (letter == std::string_view::npos || keyed(word.substr(letter), at_) == nullptr) return std::string_view::npos;
        return letter;
    }

    bool nextLine() {
        while (const std::string* text = lines_.line(line_ + 1)) {
            ++line_;
            SplitWords(*text, words_);
            at_ = 0;
            if (!words_.empty()) return true;
        }
        return false;
    }

    bool nextWord(std::string_view& word, long& line, bool acrossLines) {
        if (at_ >= words_.size() && (!acrossLines || !nextLine())) return false;
        word = words_[at_++];
        line = line_;
        return true;
    }

    // Whether a value goes on: a number, or a damaged one, next on the line
    // or first on the next line that holds words.
    bool valueFollows() {
        if (at_ >= words_.size() && !nextLine()) return false;
        return LikeNumber(words_[at_]);
    }

    const ControlText& text_;
    ControlLines& lines_;
    const FileDescription& description_;
    std::vector<std::string_view> words_;
    long line_ = 0;
    size_t at_ = 0;      // the next word of the line
    size_t offset_ = 0;  // the letter's place in its word
};

// A block range, kept from the pass for the allocated grid.
struct KeptBlockRange {
    int block = 0;
    // The text of its values, and the numbers the description read there.
    std::string values;
    std::vector<ControlValues::Number> numbers;
    long line = 0;
    std::string shown;  // its line from its letter, as a message shows it
    // The description's refusal of a value outside its place's range, which
    // comes after its handler's own.
    bool refused = false;
    long refusedLine = 0;
    std::string what;
    int status = 0;
};
std::vector<KeptBlockRange> g_blockRanges;

// Skips the white space after a data-set number (the letters H, K and W).
void SkipSpace(FILE* fp) { (void)std::fscanf(fp, " "); }

// The same on the data set's line only (the letter P): the letters of P 4
// and P 7 stand there, and one taken from a later line would be the letter
// of the next data set, which would be lost. Numbers skip line ends anyway.
void SkipBlanksOnLine(FILE* fp) {
    const int c = NextByteOnLine(fp);
    if (c != EOF) std::ungetc(c, fp);
}

bool DispatchF(int n, const ControlValues& in) {
    if (n >= 1 && n <= 49) return ReadDataSetF1(n, in);
    if (n >= 50 && n <= 99) return ReadDataSetF50(n, in);
    if (n >= 100 && n <= 149) return ReadDataSetF100(n, in);
    if (n >= 150 && n <= 199) return ReadDataSetF150(n, in);
    if (n >= 200 && n <= 249) return ReadDataSetF200(n, in);
    if (n >= 250 && n <= 299) return ReadDataSetF250(n, in);
    if (n >= 300 && n <= 355) return ReadDataSetF300(n, in);
    return false;
}

// The number of a data set: a whole int within 32 bits, or none.
bool ReadItem(FILE* fp, int* n) { return ReadNumberWord(fp, ValueRef(n), kDataSetLetterSet) == NumberWord::Number; }

// What the pass made of a data-set letter.
enum class DataSetEnd {
    Read,      // its handler read it
    Ignored,   // its number has no case: the values are ordinary bytes
    NoNumber,  // no number follows: the letter is an ordinary byte
};

// Reads the number(s) of a data set and runs its handler, which takes its
// values from `record` (the data set's record as the description reads
// it, once its numbers are read). A letter without a readable number is an
// ordinary byte, so prose such as "Flow" creates no data set.
DataSetEnd ReadDataSet(int letter, FILE* fp, const std::function<ControlValues()>& record) {
    int n = 0, m = 0;
    CurrentDataSet = DataSetId{static_cast<char>(letter), 0, 0};
    if (letter == 'T') {
        ReadDataSetT(fp);
        return DataSetEnd::Read;
    }
    // A number that is not wholly one (F 1e300, F 2147483648) is no item:
    // the description's check of the record refuses it, naming the item.
    if (!ReadItem(fp, &n)) return DataSetEnd::NoNumber;
    CurrentDataSet.number = n;
    bool handled = true;
    switch (letter) {
        case 'F': handled = DispatchF(n, record()); break;
        case 'G': handled = ReadDataSetG(n, record()); break;
        case 'H':
            SkipSpace(fp);
            handled = n <= 14;
            if (handled) ReadDataSetH(n, record());
            break;
        case 'I': ReadDataSetI(n, record()); break;
        case 'K': SkipSpace(fp); handled = ReadDataSetK(n, record()); break;
        case 'L': ReadDataSetL(n, record()); break;
        case 'M': ReadDataSetM(n, record()); break;
        case 'N':
            if (!ReadItem(fp, &m)) return DataSetEnd::NoNumber;
            CurrentDataSet.number2 = m;
            ReadDataSetN(n, m, record());
            break;
        case 'P': SkipBlanksOnLine(fp); handled = ReadDataSetP(n, record()); break;
        case 'Q':
            if (!ReadItem(fp, &m)) return DataSetEnd::NoNumber;
            CurrentDataSet.number2 = m;
            handled = ReadDataSetQ(n, m, record());
            break;
        case 'S': ReadDataSetS(n, record()); break;
        case 'W': SkipSpace(fp); handled = ReadDataSetW(n, record()); break;
        default: return DataSetEnd::NoNumber;
    }
    if (!handled) return DataSetEnd::Ignored;
    RefuseWithoutValues();
    return DataSetEnd::Read;
}

bool IsDataSetLetter(int c) {
    switch (c) {
        case 'F': case 'G': case 'H': case 'I': case 'K': case 'L': case 'M':
        case 'N': case 'P': case 'Q': case 'S': case 'T': case 'W':
            return true;
        default:
            return false;
    }
}

// True when only blanks and tabs stand between the start of the line and
// byte `offset`. A line indented by more than a few hundred blanks is taken
// for text.
bool StartsLine(const std::string& bytes, long offset) {
    constexpr long kLookBack = 256;
    const long from = offset > kLookBack ? offset - kLookBack : 0;
    for (long k = offset - 1; k >= from; --k) {
        const char c = bytes[static_cast<size_t>(k)];
        if (IsBlank(c)) continue;
        return c == '\n' || c == '\r';
    }
    return from == 0;
}

// The line from byte `offset` (a letter), as a message shows it.
// `likeDataSet` is set when it starts as a data set does: the letter, a
// blank, and a number, or a single byte in the number's place (K l 4, F O 2)
// followed by one.
std::string LineFrom(const std::string& bytes, long offset, bool* likeDataSet) {
    std::string line;
    for (size_t k = static_cast<size_t>(offset); k < bytes.size() && bytes[k] != '\n' && line.size() < 200; ++k) {
        line.push_back(bytes[k]);
    }
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back()))) line.pop_back();

    std::vector<std::string> words;
    size_t k = 1;
    while (words.size() < 3 && k < line.size()) {
        if (IsBlank(line[k])) {
            ++k;
            continue;
        }
        const size_t end = line.find_first_of(" \t", k);
        words.push_back(line.substr(k, end == std::string::npos ? std::string::npos : end - k));
        k = end == std::string::npos ? line.size() : end;
    }
    auto number = [](const std::string& w) {
        size_t d = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        return d < w.size() && std::isdigit(static_cast<unsigned char>(w[d]));
    };
    // A word in the number's place (F word 2) is a damaged data set as much
    // as a single byte is (K l 4); so is a number against the letter whose
    // data set has no case (K93 0.8: a stray digit in K 3).
    const bool apart = line.size() > 1 && IsBlank(line[1]);
    if (likeDataSet) {
        *likeDataSet = !words.empty() && (number(words[0]) || (apart && words.size() > 1 && number(words[1])));
    }
    if (line.size() > 60) line = line.substr(0, 57) + "...";
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    }
    return line;
}

// True when `boogie` is empty or ends with a line end. Read without
// following a link and without waiting on a pipe.
bool LogEndsLine() {
    const int fd = open(kLogFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1) {
        last = '\n';
    }
    close(fd);
    return last == '\n';
}

// A data set that its handler refused ends the run; its message names the
// data set, and this line the place and what stands there (`shown`, its line
// from its letter), as the warning of an ignored line does.
void NameRefusedLine(long at, const std::string& shown, int status) {
    if (status != kControlRefusedStatus) return;
    LogAppend("%sError: line %ld of control, '%s', is refused\n", LogEndsLine() ? "" : "\n", at, shown.c_str());
    // Which value, in the words every reader of the engine's files uses.
    const DataSetId& d = CurrentDataSet;
    std::string name(1, d.letter);
    name += " " + std::to_string(d.number);
    if (d.letter == 'N' || d.letter == 'Q') name += " " + std::to_string(d.number2);
    if (d.badWord[0] != 0) {
        std::string word(d.badWord);
        for (char& c : word) {
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
        }
        LogAppend("Error reading the 'control' file at line %ld: value %d of %s, '%s', is not wholly a number of its "
                  "kind, or lies beyond 1e100 in magnitude\n",
                  at, d.valuesTried, name.c_str(), word.c_str());
    } else if (d.valuesTried > 0 && d.valuesRead == 0) {
        LogAppend("Error reading the 'control' file at line %ld: %s holds no value where its first value is due\n", at,
                  name.c_str());
    } else {
        LogAppend("Error reading the 'control' file at line %ld: the values of %s fail its check\n", at, name.c_str());
    }
    SetStopReason(true, "Error: line %ld of control, '%s', is refused", at, shown.c_str());
}

// The pass over the text of `control`.
class ControlPass {
public:
    ControlPass(const std::string& bytes, FILE* fp)
        : text_(bytes), fp_(fp), description_(DescribeControl()), lines_(text_, description_),
          check_(text_, lines_, description_) {}

    // Runs the pass; the offset of the byte 255 it stopped at, or -1 at the
    // end of the text.
    long run() {
        // The line position of the pass's own bytes is known; after a handler
        // it is looked up when a letter needs it.
        enum class Line { Start, Inside, Unknown } at = Line::Start;
        while (true) {
            const int c = std::getc(fp_);
            if (c == EOF) return -1;
            if (c == kByteEndOfPass) return std::ftell(fp_) - 1;
            if (!IsLetter(c)) {
                if (c == '\n' || c == '\r') {
                    at = Line::Start;
                } else if (!IsBlank(c)) {
                    at = Line::Inside;
                }
                continue;
            }
            const long offset = std::ftell(fp_) - 1;
            const bool startsLine = at == Line::Start || (at == Line::Unknown && StartsLine(text_.bytes(), offset));
            at = Line::Inside;
            if (c == 'B') {
                at = Line::Unknown;
                keepBlockRange(offset);
                continue;
            }
            if (!IsDataSetLetter(c)) {
                ignored(offset, startsLine);
                continue;
            }
            // Even a letter without its number may have read white space.
            at = Line::Unknown;
            // The lines before the data set's are text.
            const long line = text_.lineOf(offset);
            lines_.checkThrough(line - 1);
            DataSetEnd end = DataSetEnd::Read;
            ahead_.reset();
            try {
                end = ReadDataSet(c, fp_, [&] { return readAhead(offset); });
            } catch (const RunExit& e) {
                NameRefusedLine(line, LineFrom(text_.bytes(), offset, nullptr), e.status);
                throw;
            }
            if (end != DataSetEnd::Read) ignored(offset, startsLine);
            if (ahead_) {
                finishReadAhead(line);
            } else {
                checkRecord(c, offset, end);
            }
        }
    }

    // The lines the pass has not yet reached.
    void checkRemainingLines() { lines_.checkAll(); }

    // True when something other than white space follows.
    bool moreFollows() { return MoreThanBlanksFollow(fp_); }

    long lineAt(long offset) const { return text_.lineOf(offset); }

private:
    // One letter at byte `offset` that starts no data set, or one whose
    // number has no case: a line that looks like a data set but is none gets
    // a warning, so that a typo (f 24 0, J 3 1, K l 4) does not pass unseen.
    void ignored(long offset, bool startsLine) const {
        if (!startsLine) return;
        bool likeDataSet = false;
        const std::string line = LineFrom(text_.bytes(), offset, &likeDataSet);
        if (!likeDataSet) return;
        LogAppend("Warning: line %ld of control, '%s', is not a data set: ignored\n", text_.lineOf(offset),
                  line.c_str());
    }

    // The data set at `offset` as the description reads it. Where the scan
    // found no number, a letter that the description takes for a record's
    // start has a damaged one (F 1e300 2), which is refused naming it.
    FileRecord checkRecord(int letter, long offset, DataSetEnd end) {
        if (letter == 'T') return {};
        const long line = text_.lineOf(offset);
        lines_.checkThrough(line);
        const size_t column = text_.columnOf(offset);
        if (end == DataSetEnd::NoNumber && !check_.startsRecord(line, column)) return {};
        return check_.check(line, column);
    }

    // The record of the data set at `offset`, read before its handler runs,
    // whose numbers the handler takes.
    ControlValues readAhead(long offset) {
        ahead_.emplace();
        check_.check(text_.lineOf(offset), text_.columnOf(offset), &*ahead_);
        return ControlValues(fp_, ahead_->numbers);
    }

    // Once the handler has read: the record's line as text, then the refusal
    // the description gave the record.
    void finishReadAhead(long line) {
        lines_.checkThrough(line);
        const ReadAhead& a = *ahead_;
        if (a.refused) RefuseDescribedFile(description_, a.spec, a.field, a.line, a.what, a.status);
    }

    // B: its record is checked and kept; its handler takes its values from
    // it once the grid is allocated (ApplyBlockRanges). A value that is no
    // number of any data set is refused at once; one outside its place's
    // range, once the handler has read it.
    void keepBlockRange(long offset) {
        int n = 0;
        const long line = text_.lineOf(offset);
        lines_.checkThrough(line - 1);
        if (!ReadItem(fp_, &n)) {
            checkRecord('B', offset, DataSetEnd::NoNumber);
            return;
        }
        lines_.checkThrough(line);
        ReadAhead ahead;
        ahead.readOn = true;
        check_.check(line, text_.columnOf(offset), &ahead);
        if (ahead.refused && !ahead.own) {
            RefuseDescribedFile(description_, ahead.spec, ahead.field, ahead.line, ahead.what, ahead.status);
        }
        KeptBlockRange kept;
        kept.block = n;
        kept.line = line;
        kept.shown = LineFrom(text_.bytes(), offset, nullptr);
        if (ahead.from >= 0) {
            kept.values = text_.bytes().substr(static_cast<size_t>(ahead.from), static_cast<size_t>(ahead.to - ahead.from));
            for (ControlValues::Number number : ahead.numbers) {
                number.offset -= ahead.from;
                kept.numbers.push_back(number);
            }
        }
        kept.refused = ahead.refused;
        kept.refusedLine = ahead.line;
        kept.what = ahead.what;
        kept.status = ahead.status;
        g_blockRanges.push_back(std::move(kept));
    }

    ControlText text_;
    FILE* fp_;
    const FileDescription description_;
    ControlLines lines_;
    RecordCheck check_;
    std::optional<ReadAhead> ahead_;
};

// The bytes of `fp` to its end; false on a read error.
bool ReadAllBytes(FILE* fp, std::string& bytes) {
    // Its size, where the stream can tell it, spares the growing copies.
    const long at = std::ftell(fp);
    if (at >= 0 && std::fseek(fp, 0, SEEK_END) == 0) {
        const long end = std::ftell(fp);
        if (end > at) bytes.reserve(static_cast<size_t>(end - at));
        std::fseek(fp, at, SEEK_SET);
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, fp)) > 0) bytes.append(buffer, got);
    return !std::ferror(fp);
}

bool PartOfNumber(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Notes the first mark of `was` (line `line` before its marks were blanked
// into `blanked`) that stands between two digits.
void NoteMarkInNumber(const std::string& was, const std::string& blanked, long line) {
    if (FirstMarkInNumber().line != 0) return;
    for (size_t k = 0; k < was.size(); ++k) {
        if (blanked[k] == was[k]) continue;
        size_t end = k;
        while (end < was.size() && blanked[end] != was[end]) ++end;
        if (k > 0 && end < was.size() && PartOfNumber(was[k - 1]) && PartOfNumber(was[end])) {
            FirstMarkInNumber() = {line, "a space or a mark that shows nothing (" + ShownBytes(was.substr(k, end - k)) +
                                             ") stands between the digits of '" + ShownBytes(was.substr(0, end + 1)) +
                                             "...': a number with a space inside, or two values? Write a blank "
                                             "between values and none inside a number"};
            return;
        }
        k = end;
    }
}

// The bytes with the spaces and marks that show nothing as blanks of their
// length, as every input reads them: the handlers take a data set's values
// from the bytes, where a no-break space between two values (`K 1` NBSP `2`)
// made one word that is no number, and the data set was ignored. An opening
// byte-order mark stays (the lines are placed after it), and so does a
// title: it is written into the results as given.
std::string DataSetsWithMarksBlanked(const std::string& bytes) {
    FirstMarkInNumber() = {};
    long line_number = 1;
    std::string text = bytes;
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const size_t first = text.find_first_not_of(" \t", start);
        const bool title = first < end && text[first] == 'T' &&
                           (first + 1 == end || text[first + 1] == ' ' || text[first + 1] == '\t' ||
                            text[first + 1] == '\r');
        if (!title) {
            const std::string was = text.substr(start, end - start);
            std::string line = was;
            BlankInvisibleMarks(line);
            NoteMarkInNumber(was, line, line_number);
            text.replace(start, end - start, line);
        }
        start = end + 1;
        ++line_number;
    }
    return text;
}

}  // namespace

bool ReadControlBytes(FILE* fp, std::string& bytes) { return ReadAllBytes(fp, bytes); }

void ReadControlText(const std::string& bytes) {
    g_blockRanges.clear();
    // The handlers read through a stream; it stands over the bytes read (a
    // stream over no bytes cannot be opened everywhere: a blank stands for
    // them).
    static const std::string kBlank = " ";
    const std::string blanked = DataSetsWithMarksBlanked(bytes);
    const std::string& text = bytes.empty() ? kBlank : blanked;
    FILE* fp = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!fp) FailWithLog(kControlUnreadableStatus, "Error, cannot open file 'control'\n");
    const InputFile stream(fp);
    ControlPass pass(text, fp);
    const long stop = pass.run();
    if (stop >= 0 && pass.moreFollows()) RefuseStopAtByte255(pass.lineAt(stop));
    pass.checkRemainingLines();
}

void ReadControl(FILE* fp) {
    std::string bytes;
    if (!ReadAllBytes(fp, bytes)) {
        SetStatusText("cannot open file 'control' ");
        FailWithLog(kControlUnreadableStatus, "Error, cannot open file 'control'\n");
    }
    ReadControlText(bytes);
}

void ApplyBlockRanges() {
    for (const KeptBlockRange& b : g_blockRanges) {
        // A blank stands for no values: a stream over no bytes cannot be
        // opened everywhere.
        std::string values = b.values.empty() ? " " : b.values;
        FILE* fp = fmemopen(values.data(), values.size(), "r");
        if (!fp) FailWithLog(-3, "Could not allocate enough memory");
        const InputFile stream(fp);
        CurrentDataSet = DataSetId{'B', b.block, 0};
        try {
            ReadDataSetB(b.block, ControlValues(fp, b.numbers));
            RefuseWithoutValues();
        } catch (const RunExit& e) {
            NameRefusedLine(b.line, b.shown, e.status);
            throw;
        }
        if (b.refused) RefuseDescribedFile(DescribeControl(), nullptr, nullptr, b.refusedLine, b.what, b.status);
    }
}
