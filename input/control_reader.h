// Shared machinery of the `control` reader and its data-set handlers.
//
// A handler is entered with the stream just after its data-set number. It
// reads its values with formatted reads from the same stream and returns;
// whatever it leaves unread is scanned by the pass as ordinary bytes.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "base/text_input.h"  // ValueRef

// The greatest magnitude of a value of `control`: the manual's largest
// setting is F 335's "never" of 1e50; a value beyond it is damage (1e300),
// and its square would no longer be a finite number in the computations
// that take it.
inline constexpr double kControlValueLimit = 1e100;

// The data set being read, for the messages of a refused data set.
struct DataSetId {
    char letter = 0;
    int number = 0;
    int number2 = 0;  // Q and N carry a second integer
    int valuesTried = 0;  // values its handler asked ScanValues for
    int valuesRead = 0;   // and how many of them converted
    // The word of a value that is not wholly a number of its place (its
    // first characters), for the line that names the refusal.
    char badWord[44] = {};
};
extern DataSetId CurrentDataSet;

// The values of one data set as the description of `control` read its
// record, which its handler takes in order. The handler reads on the pass's
// stream, so that where it stops is where the scan goes on; a word that the
// description read as a number of the kind the handler asks for is taken as
// the description read it, so that it is converted once. A word it did not
// read so (past a value it refused, or cut otherwise) is converted where it
// stands, as the handler would have taken it.
class ControlValues {
public:
    struct Number {
        long offset = 0;  // where its word starts in the text the pass reads
        long length = 0;
        bool integer = false;  // read as an integer, else as a real
        double value = 0.0;
    };
    explicit ControlValues(FILE* fp, std::vector<Number> numbers = {}) : fp_(fp), numbers_(std::move(numbers)) {}
    FILE* stream() const { return fp_; }
    // Stores the number the description read from the word at `start` of
    // `length` bytes into `v`; false when it read none of `v`'s kind there.
    bool known(long start, long length, const ValueRef& v) const;

private:
    FILE* fp_;
    std::vector<Number> numbers_;
};

// Reads past the blanks of the line and returns the byte after them: the
// line end, EOF or the first byte that shows.
int NextByteOnLine(FILE* fp);

// Reads the values in order and returns how many converted; it stops at the
// first place that holds no value, which keeps what it had and is left
// unread for the pass (an optional value left off, the next data set). A
// number is a whole word (up to white space or the letter of a data set); a
// word that starts like a number but is not wholly one of its place's type
// (5e2 or 3.5 for an int, 1,5, 0x10, 1e999) refuses the data set, and so does
// a value that is not a finite number (nan, inf, an int beyond 32 bits).
int ScanValues(const ControlValues& in, std::initializer_list<ValueRef> values);

// Refuses the current data set when its handler asked for values and not one
// of them converted: a data set given without its first value (a word in its
// place, or the end of the file) would otherwise run on its defaults. Values
// after the first may be left off; they keep their defaults.
void RefuseWithoutValues();

// Refuses the current data set with its letter's standard message and exit
// status 1: "Error for F n in control" for F, "Input error for X n in control\n"
// for the other letters.
[[noreturn]] void RefuseDataSet();

// Refuses data set F n with "Error for F n in control" and exit status 1.
[[noreturn]] void RefuseF(int number);

// Handlers, one family per data-set group. Those that return a bool return
// false when the number has no case, so the reader ignores the data set.
bool ReadDataSetF1(int number, const ControlValues& in);    // F 1..49
bool ReadDataSetF50(int number, const ControlValues& in);   // F 50..99
bool ReadDataSetF100(int number, const ControlValues& in);  // F 100..149
bool ReadDataSetF150(int number, const ControlValues& in);  // F 150..199
bool ReadDataSetF200(int number, const ControlValues& in);  // F 200..249
bool ReadDataSetF250(int number, const ControlValues& in);  // F 250..299
bool ReadDataSetF300(int number, const ControlValues& in);  // F 300..355
bool ReadDataSetG(int number, const ControlValues& in);
bool ReadDataSetK(int number, const ControlValues& in);
bool ReadDataSetW(int number, const ControlValues& in);
void ReadDataSetH(int number, const ControlValues& in);
void ReadDataSetI(int number, const ControlValues& in);
void ReadDataSetL(int count, const ControlValues& in);
void ReadDataSetM(int number, const ControlValues& in);
void ReadDataSetN(int distribution, int size, const ControlValues& in);
bool ReadDataSetP(int number, const ControlValues& in);
bool ReadDataSetQ(int number, int component, const ControlValues& in);
void ReadDataSetS(int number, const ControlValues& in);
void ReadDataSetT(FILE* fp);
void ReadDataSetB(int block, const ControlValues& in);  // once the grid is allocated

// Checks of what data sets must fit that other data sets set (grid, cell,
// size or component counts, options), against the values in force after the
// whole pass, so that the order of the lines never matters.
void RecheckDataSetsG();
void RecheckDataSetsF100();  // F 110 against F 60, F 130
void RecheckDataSetsW();     // W 2, W 4, W 6, W 7
void RecheckDataSetsF200();  // F 202 against a later F 16, F 218 against F 65
void RecheckDataSetsF250();  // the F 260 and F 261 notes against F 37 and F 206
void RecheckDataSetsF300();  // F 317 against G 1, F 337 against F 308
void RecheckDataSetsLetters();  // S, M, I, P 3, P 16
void RecheckDataSetsQ();

// Default stores, one per family; kread calls them all before reading.
void StoreDefaultsF1();
void StoreDefaultsF50();
void StoreDefaultsF100();
void StoreDefaultsF150();
void StoreDefaultsF200();
void StoreDefaultsF250();
void StoreDefaultsF300();
void StoreDefaultsG();
void StoreDefaultsK();
void StoreDefaultsW();
void StoreDefaultsLetters();
void StoreDefaultsQ();
