#include "input/control_reader.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "base/known_number.h"
#include "base/text_input.h"
#include "input/control_description.h"

DataSetId CurrentDataSet;

namespace {

// After a failed conversion: true when the text that stands there is one of
// the spellings of a value that is not a finite number (nan, inf, infinity,
// any case, with an optional sign). The stream is left where it was.
bool NonFiniteWordFollows(FILE* fp) {
    const long at = std::ftell(fp);
    if (at < 0) return false;
    (void)std::fscanf(fp, " ");
    char word[10] = {};
    int len = 0;
    int c = std::getc(fp);
    if (c == '+' || c == '-') c = std::getc(fp);
    while (c != EOF && std::isalpha(c) && len < static_cast<int>(sizeof word) - 1) {
        word[len++] = static_cast<char>(std::tolower(c));
        c = std::getc(fp);
    }
    const bool ends = c == EOF || !(std::isalnum(c) || c == '_');
    std::fseek(fp, at, SEEK_SET);
    if (!ends) return false;
    return std::strcmp(word, "nan") == 0 || std::strcmp(word, "inf") == 0 || std::strcmp(word, "infinity") == 0;
}

// A value that did not convert: refused when it is written as a non-finite
// number, else left to the handler (an optional value left off).
int NotConverted(FILE* fp, int converted) {
    if (NonFiniteWordFollows(fp)) RefuseDataSet();
    return converted;
}

// A value ends at white space, at the end of the pass or where a data set
// starts: a value written right against the next data set's letter has
// always been read, and the letter must stay for the pass.
constexpr const char* kDataSetLetters = "FGHIKLMNPQSTW";

// Reads the word that stands where a number is due. The word is the value
// only when the whole of it is one number of the place's type (a formatted
// read would also take the first byte of a following line for the start of
// "nan" or "inf", swallowing that data set's letter). A word that starts
// like a number but is not wholly one refuses the data set; a word that does
// not start like one is no value (an optional value left off), and the
// stream is left before it.
bool ReadValueWord(const ControlValues& in, const ValueRef& v) {
    FILE* fp = in.stream();
    const long at = std::ftell(fp);
    const NumberWord got = ReadNumberWord(fp, v, kDataSetLetters, [&in](long start, long length, const ValueRef& r) {
        return in.known(start, length, r);
    });
    const bool beyond = got == NumberWord::Number && v.kind() == ValueRef::Kind::Real &&
                        std::fabs(*static_cast<const double*>(v.target())) > kControlValueLimit;
    if (got == NumberWord::NotWhole || beyond) {
        // The word as it stands, for the line that names the refusal.
        if (at >= 0 && std::fseek(fp, at, SEEK_SET) == 0) {
            char word[sizeof CurrentDataSet.badWord] = {};
            if (std::fscanf(fp, "%43s", word) == 1) std::memcpy(CurrentDataSet.badWord, word, sizeof word);
        }
        RefuseDataSet();
    }
    return got == NumberWord::Number;
}

// The letters whose every integer has a place of its own kind in the
// description; G, K, W and Q still read some integers where it gives any
// number.
bool IntegersDescribed(char letter) { return letter != 0 && std::strchr("GKWQ", letter) == nullptr; }

// An integer read where the description gives its place any number is
// converted twice, once by each reading: a fault of the engine, thrown as
// a std::logic_error.
void CheckIntegerPlace(const ValueRef& v) {
    const DataSetId& d = CurrentDataSet;
    // A data set whose number is out of its range is refused, whatever it
    // reads. F 329 reads its integers only while each lies within 0 to 99:
    // past one that does not, its words are any numbers, which no place of
    // the description can say.
    constexpr int kOutputFlagsDataSet = 329;
    if (v.kind() != ValueRef::Kind::Int || !IntegersDescribed(d.letter) || !ControlNumberInRange(d.letter, d.number) ||
        (d.letter == 'F' && d.number == kOutputFlagsDataSet)) {
        return;
    }
    const FieldSpec& field = ControlItemValue(d.letter, d.number, static_cast<size_t>(d.valuesTried));
    if (field.kind == FieldSpec::Kind::Int) return;
    throw std::logic_error("value " + std::to_string(d.valuesTried + 1) + " of " + std::string(1, d.letter) + " " +
                           std::to_string(d.number) + " is read as an integer where the description gives any number");
}

}  // namespace

bool ControlValues::known(long start, long length, const ValueRef& v) const {
    if (v.kind() == ValueRef::Kind::Letter) return false;
    const bool integer = v.kind() == ValueRef::Kind::Int;
    for (const Number& n : numbers_) {
        if (n.offset != start) continue;
        if (n.length != length || n.integer != integer) return false;
        if (integer) {
            *static_cast<int*>(v.target()) = static_cast<int>(n.value);
        } else {
            *static_cast<double*>(v.target()) = n.value;
        }
        return true;
    }
    return false;
}

int NextByteOnLine(FILE* fp) {
    int c = std::getc(fp);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') c = std::getc(fp);
    return c;
}

int ScanValues(const ControlValues& in, std::initializer_list<ValueRef> values) {
    FILE* fp = in.stream();
    int converted = 0;
    for (const ValueRef& v : values) {
        CheckIntegerPlace(v);
        ++CurrentDataSet.valuesTried;
        if (v.kind() == ValueRef::Kind::Letter) {
            // The letter stands on its data set's line. Taken from a later
            // line it would be the letter of the next data set, which would
            // then be skipped without a word.
            const int c = NextByteOnLine(fp);
            if (c == EOF || c == '\n') {
                if (c != EOF) std::ungetc(c, fp);
                return converted;
            }
            *static_cast<char*>(v.target()) = static_cast<char>(c);
        } else if (!ReadValueWord(in, v)) {
            return NotConverted(fp, converted);
        }
        ++converted;
        ++CurrentDataSet.valuesRead;
    }
    return converted;
}

void RefuseWithoutValues() {
    if (CurrentDataSet.valuesTried > 0 && CurrentDataSet.valuesRead == 0) RefuseDataSet();
}

void RefuseF(int number) { FailWithLog(kControlRefusedStatus, "Error for F %d in control", number); }

void RefuseDataSet() {
    const DataSetId& d = CurrentDataSet;
    if (d.letter == 'F') RefuseF(d.number);
    // The K data sets' own range checks word it without a line end; a value
    // that cannot be read must not look different.
    if (d.letter == 'K') FailWithLog(kControlRefusedStatus, "Input error for K %d in control", d.number);
    if (d.letter == 'Q' || d.letter == 'N') {
        FailWithLog(kControlRefusedStatus, "Input error for %c %d %d in control\n", d.letter, d.number, d.number2);
    }
    FailWithLog(kControlRefusedStatus, "Input error for %c %d in control\n", d.letter, d.number);
}
