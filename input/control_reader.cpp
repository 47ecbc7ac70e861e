#include "input/control_reader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/log.h"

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

constexpr int kEndOfPassByte = 255;
constexpr size_t kLongestValueWord = 64;

// A value ends at white space, at the end of the pass or where a data set
// starts: a value written right against the next data set's letter has
// always been read, and the letter must stay for the pass.
bool EndsValue(int c) {
    if (c == EOF || c == kEndOfPassByte || std::isspace(c)) return true;
    return c != 0 && std::strchr("FGHIKLMNPQSTW", c) != nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A word that a reader of numbers would take for the start of one: a digit,
// or a sign or a point before a digit. Anything else (a word, the letter of
// the next data set) is no value at all.
bool StartsLikeNumber(const std::string& w) {
    size_t k = 0;
    if (k < w.size() && (w[k] == '+' || w[k] == '-')) ++k;
    if (k < w.size() && w[k] == '.') ++k;
    return k < w.size() && IsDigit(w[k]);
}

size_t Digits(const std::string& w, size_t k) {
    while (k < w.size() && IsDigit(w[k])) ++k;
    return k;
}

// An optional sign and decimal digits, nothing else.
bool WholeInt(const std::string& w, int* value) {
    size_t k = (w[0] == '+' || w[0] == '-') ? 1 : 0;
    if (Digits(w, k) != w.size() || k == w.size()) return false;
    errno = 0;
    const long long x = std::strtoll(w.c_str(), nullptr, 10);
    if (errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    *value = static_cast<int>(x);
    return true;
}

// A decimal number: sign, digits with an optional point, an optional
// exponent. No hexadecimal form, no words.
bool WholeReal(const std::string& w, double* value) {
    size_t k = (w[0] == '+' || w[0] == '-') ? 1 : 0;
    const size_t intEnd = Digits(w, k);
    size_t end = intEnd;
    bool digits = intEnd > k;
    if (end < w.size() && w[end] == '.') {
        const size_t fracEnd = Digits(w, end + 1);
        digits = digits || fracEnd > end + 1;
        end = fracEnd;
    }
    if (!digits) return false;
    if (end < w.size() && (w[end] == 'e' || w[end] == 'E')) {
        size_t e = end + 1;
        if (e < w.size() && (w[e] == '+' || w[e] == '-')) ++e;
        const size_t expEnd = Digits(w, e);
        if (expEnd == e) return false;
        end = expEnd;
    }
    if (end != w.size()) return false;
    const double x = std::strtod(w.c_str(), nullptr);
    if (!std::isfinite(x)) return false;
    *value = x;
    return true;
}

// Reads the word that stands where a number is due. The word is the value
// only when the whole of it is one number of the place's type: a formatted
// read would take 5 of 5e2 for an int, 1 of 1,5, 0 or 16 of 0x10, and the
// first byte of a following line for the start of "nan" or "inf", swallowing
// that data set's letter. A word that starts like a number but is not
// wholly one refuses the data set; a word that does not start like one is
// no value (an optional value left off), and the stream is left before it.
enum class WordRead { Value, NoValue };

WordRead ReadNumberWord(FILE* fp, const ValueRef& v) {
    (void)std::fscanf(fp, " ");
    const long start = std::ftell(fp);
    std::string word;
    bool cut = false;
    int c = std::getc(fp);
    while (!EndsValue(c)) {
        if (word.size() < kLongestValueWord) {
            word.push_back(static_cast<char>(c));
        } else {
            cut = true;
        }
        c = std::getc(fp);
    }
    if (c != EOF) std::ungetc(c, fp);
    if (!StartsLikeNumber(word)) {
        if (start >= 0) std::fseek(fp, start, SEEK_SET);
        return WordRead::NoValue;
    }
    if (cut) RefuseDataSet();
    if (v.kind() == ValueRef::Kind::Int) {
        if (!WholeInt(word, static_cast<int*>(v.target()))) RefuseDataSet();
    } else if (!WholeReal(word, static_cast<double*>(v.target()))) {
        RefuseDataSet();
    }
    return WordRead::Value;
}

}  // namespace

int ScanValues(FILE* fp, std::initializer_list<ValueRef> values) {
    int converted = 0;
    for (const ValueRef& v : values) {
        ++CurrentDataSet.valuesTried;
        if (v.kind() == ValueRef::Kind::Letter) {
            char c;
            if (std::fscanf(fp, " %c", &c) != 1) return converted;
            *static_cast<char*>(v.target()) = c;
        } else if (ReadNumberWord(fp, v) == WordRead::NoValue) {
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
