// The `control` reader: defaults, the two passes over the file, the checks of
// combinations, the structured allocation and the start values of the grid.
#include "input/kread.h"

#include <fcntl.h>
#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/text_input.h"
#include "input/control_reader.h"
#include "input/file_descriptions.h"
#include "input/geodata_points.h"
#include "input/input_services.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "state/grid_data.h"

namespace {

constexpr int kByteEndOfPass = 255;
// A `control` whose data sets cannot all be read, as one that cannot be read.
constexpr int kControlUnreadableStatus = -4;

// Skips the white space after a data-set number (the letters H, K, P and W).
void SkipSpace(FILE* fp) { (void)std::fscanf(fp, " "); }

bool DispatchF(int n, FILE* fp) {
    if (n >= 1 && n <= 49) return ReadDataSetF1(n, fp);
    if (n >= 50 && n <= 99) return ReadDataSetF50(n, fp);
    if (n >= 100 && n <= 149) return ReadDataSetF100(n, fp);
    if (n >= 150 && n <= 199) return ReadDataSetF150(n, fp);
    if (n >= 200 && n <= 249) return ReadDataSetF200(n, fp);
    if (n >= 250 && n <= 299) return ReadDataSetF250(n, fp);
    if (n >= 300 && n <= 355) return ReadDataSetF300(n, fp);
    return false;
}

// The number of a data set: a whole int within 32 bits, or none.
bool ReadItem(FILE* fp, int* n) { return ReadNumberWord(fp, ValueRef(n), "FGHIKLMNPQSTW") == NumberWord::Number; }

// What the pass made of a data-set letter.
enum class DataSetEnd {
    Read,      // its handler read it
    Ignored,   // its number has no case: the values are ordinary bytes
    NoNumber,  // no number follows: the letter is an ordinary byte
};

// Reads the number(s) of a first-pass data set and runs its handler. A
// letter without a readable number is an ordinary byte, so prose such as
// "Flow" creates no data set.
DataSetEnd FirstPassDataSet(int letter, FILE* fp) {
    int n = 0, m = 0;
    CurrentDataSet = DataSetId{static_cast<char>(letter), 0, 0};
    if (letter == 'T') {
        ReadDataSetT(fp);
        return DataSetEnd::Read;
    }
    // A number that is not wholly one (F 1e300, F 2147483648) is no item:
    // the reading through the description refuses it, naming the item.
    if (!ReadItem(fp, &n)) return DataSetEnd::NoNumber;
    CurrentDataSet.number = n;
    bool handled = true;
    switch (letter) {
        case 'F': handled = DispatchF(n, fp); break;
        case 'G': handled = ReadDataSetG(n, fp); break;
        case 'H':
            SkipSpace(fp);
            handled = n <= 14;
            if (handled) ReadDataSetH(n, fp);
            break;
        case 'I': ReadDataSetI(n, fp); break;
        case 'K': SkipSpace(fp); handled = ReadDataSetK(n, fp); break;
        case 'L': ReadDataSetL(n, fp); break;
        case 'M': ReadDataSetM(n, fp); break;
        case 'N':
            if (!ReadItem(fp, &m)) return DataSetEnd::NoNumber;
            CurrentDataSet.number2 = m;
            ReadDataSetN(n, m, fp);
            break;
        case 'P': SkipSpace(fp); handled = ReadDataSetP(n, fp); break;
        case 'Q':
            if (!ReadItem(fp, &m)) return DataSetEnd::NoNumber;
            CurrentDataSet.number2 = m;
            handled = ReadDataSetQ(n, m, fp);
            break;
        case 'S': ReadDataSetS(n, fp); break;
        case 'W': SkipSpace(fp); handled = ReadDataSetW(n, fp); break;
        default: return DataSetEnd::NoNumber;
    }
    if (!handled) return DataSetEnd::Ignored;
    RefuseWithoutValues();
    return DataSetEnd::Read;
}

bool IsFirstPassLetter(int c) {
    switch (c) {
        case 'F': case 'G': case 'H': case 'I': case 'K': case 'L': case 'M':
        case 'N': case 'P': case 'Q': case 'S': case 'T': case 'W':
            return true;
        default:
            return false;
    }
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True when only blanks and tabs stand between the start of the line and
// byte `offset`. Looks back in the file, for the bytes that a handler read;
// a line indented by more than a few hundred blanks is taken for text.
bool StartsLine(FILE* fp, long offset) {
    constexpr long kLookBack = 256;
    const long back = std::ftell(fp);
    const long from = offset > kLookBack ? offset - kLookBack : 0;
    char bytes[kLookBack];
    std::fseek(fp, from, SEEK_SET);
    const long got = static_cast<long>(std::fread(bytes, 1, static_cast<size_t>(offset - from), fp));
    std::fseek(fp, back, SEEK_SET);
    for (long k = got - 1; k >= 0; --k) {
        if (IsBlank(bytes[k])) continue;
        return bytes[k] == '\n' || bytes[k] == '\r';
    }
    return from == 0;
}

// Reads the line from byte `offset` (a letter) and leaves the stream where it
// was. `likeDataSet` is set when it starts as a data set does: the letter, a
// blank, and a number, or a single byte in the number's place (K l 4, F O 2)
// followed by one.
std::string LineFrom(FILE* fp, long offset, bool* likeDataSet) {
    const long back = std::ftell(fp);
    std::fseek(fp, offset, SEEK_SET);
    std::string line;
    for (int c = std::getc(fp); c != EOF && c != '\n' && line.size() < 200; c = std::getc(fp)) {
        line.push_back(static_cast<char>(c));
    }
    std::fseek(fp, back, SEEK_SET);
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
    *likeDataSet = !words.empty() && (number(words[0]) || (apart && words.size() > 1 && number(words[1])));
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
// data set, and this line the place and what stands there, as the warning of
// an ignored line does.
void NameRefusedLine(FILE* fp, long offset, int status) {
    if (status != kControlRefusedStatus) return;
    bool likeDataSet = false;
    const std::string line = LineFrom(fp, offset, &likeDataSet);
    const long at = LineAtOffset(fp, offset);
    LogAppend("%sError: line %ld of control, '%s', is refused\n", LogEndsLine() ? "" : "\n", at, line.c_str());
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
    SetStopReason(true, "Error: line %ld of control, '%s', is refused", at, line.c_str());
}

// The pass over `control`, with what it needs to name the lines it ignores.
class FirstPassScan {
public:
    explicit FirstPassScan(FILE* fp) : fp_(fp) {}

    // One letter at byte `offset` that starts no data set, or one whose
    // number has no case: a line that looks like a data set but is none gets
    // a warning, so that a typo (f 24 0, J 3 1, K l 4) does not pass unseen.
    void ignored(long offset, bool startsLine) {
        if (!startsLine) return;
        bool likeDataSet = false;
        const std::string line = LineFrom(fp_, offset, &likeDataSet);
        if (!likeDataSet) return;
        LogAppend("Warning: line %ld of control, '%s', is not a data set: ignored\n", lineAt(offset), line.c_str());
    }

    // Runs the pass; the offset of the byte 255 it stopped at, or -1 at the
    // end of the file.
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
            const bool startsLine = at == Line::Start || (at == Line::Unknown && StartsLine(fp_, offset));
            at = Line::Inside;
            // B is the second pass's.
            if (!IsFirstPassLetter(c)) {
                if (c != 'B') ignored(offset, startsLine);
                continue;
            }
            // Even a letter without its number may have read white space.
            at = Line::Unknown;
            DataSetEnd end = DataSetEnd::Read;
            try {
                end = FirstPassDataSet(c, fp_);
            } catch (const RunExit& e) {
                NameRefusedLine(fp_, offset, e.status);
                throw;
            }
            if (end != DataSetEnd::Read) ignored(offset, startsLine);
        }
    }

    // True when something other than white space follows.
    bool moreFollows() { return MoreThanBlanksFollow(fp_); }

    // The line of byte `offset`; the pass goes on where it was.
    long lineAt(long offset) {
        const long back = std::ftell(fp_);
        const long line = LineAtOffset(fp_, offset);
        std::fseek(fp_, back, SEEK_SET);
        return line;
    }

private:
    FILE* fp_;
};

void DropBytes(FILE* fp, int count) {
    for (int k = 0; k < count; ++k) {
        if (std::getc(fp) == EOF) return;
    }
}

// The second pass takes only B data sets; F 2, F 7 and T carry free text
// that must not be mistaken for one.
void SecondPassByte(int c, FILE* fp) {
    int n;
    switch (c) {
        case 'F':
            if (ReadInt32(fp, &n) && (n == 2 || n == 7)) DropBytes(fp, 10);
            break;
        case 'T':
            DropBytes(fp, 30);
            break;
        case 'B':
            if (ReadInt32(fp, &n)) {
                CurrentDataSet = DataSetId{'B', n, 0};
                ReadDataSetB(n, fp);
                RefuseWithoutValues();
            }
            break;
        default:
            break;
    }
}


// Least and greatest bed level of `geodata` give the default water level and
// the default vertical distribution when no W 1 data set sets them: the
// points as letter V reads them.
void ScanGeodataLevels() {
    InputFile geodata("geodata");
    if (!geodata) return;
    double zmin = 1e20, zmax = -1e20;
    ReadGeodataPoints(geodata.get(), "geodata", [&](const double* v) {
        zmin = std::min(zmin, v[2]);
        zmax = std::max(zmax, v[2]);
    });
    InitialWaterLevel = zmax + 1.0;
    for (int k = 0; k <= 10; ++k) zdistrib[1 + k] = zmin + k / 10.0 * (zmax - zmin);
}

void StartStructuredGrid() {
    if (!Gridx.exists() || !Gridy.exists() || !Gridz.exists() || !GridLevels.exists()) return;
    const int nz = NoGridLinesZ;
    for (int i = 1; i <= NoGridLinesX + 1; ++i) {
        for (int j = 1; j <= NoGridLinesY + 1; ++j) {
            Gridx[i][j] = i;
            Gridy[i][j] = j;
            for (int k = 1; k <= nz; ++k) Gridz[i][j][k] = (k - 1) * InitialWaterLevel / (nz - 1);
            Gridz[i][j][nz + 1] = Gridz[i][j][nz];
            GridLevels[3][i][j] = Gridz[i][j][1] - 10;
            if (LayerBlockOption > 0) GridLevels[6][i][j] = 0;
        }
    }
}

}  // namespace

void ReadControlLines() {
    InputFile control(OpenControlFile());
    if (!control) {
        SetStatusText("cannot open file 'control' ");
        FailWithLog(-4, "Error, cannot open file 'control'\n");
    }
    const FileDescription description = DescribeControl();
    DescribedReader reader(description, control.get());
    FileRecord record;
    while (reader.next(record)) {
    }
}

void StoreAllDefaults() {
    StoreDefaultsF1();
    StoreDefaultsF50();
    StoreDefaultsF100();
    StoreDefaultsF150();
    StoreDefaultsF200();
    StoreDefaultsF250();
    StoreDefaultsF300();
    StoreDefaultsG();
    StoreDefaultsK();
    StoreDefaultsW();
    StoreDefaultsLetters();
    StoreDefaultsQ();
    StoreRunStateStartValues();
}

void RecheckAgainstFinalSizes() {
    RecheckDataSetsG();
    RecheckDataSetsF100();
    RecheckDataSetsW();
    RecheckDataSetsF200();
    RecheckDataSetsF250();
    RecheckDataSetsF300();
    RecheckDataSetsLetters();
    RecheckDataSetsQ();
}

void FirstPass(FILE* fp) {
    FirstPassScan scan(fp);
    const long stop = scan.run();
    if (stop < 0) return;
    // The data sets after the stop would silently keep their defaults (the
    // grid sizes, the iteration count, the results asked for).
    if (!scan.moreFollows()) return;
    FailWithLog(kControlUnreadableStatus,
                "Error: the reading of 'control' stopped at line %ld, at a byte 255, before the end of the "
                "file: the data sets after it would not be read\n",
                scan.lineAt(stop));
}

void SecondPass(FILE* fp) {
    while (true) {
        int c = std::getc(fp);
        if (c == EOF || c == kByteEndOfPass) break;
        const long offset = std::ftell(fp) - 1;
        try {
            SecondPassByte(c, fp);
        } catch (const RunExit& e) {
            NameRefusedLine(fp, offset, e.status);
            throw;
        }
    }
}

void kread() {
    if (!LogCreate()) FailLogUnavailable();
    {
        const char* kind = nullptr;
        InputFile control(OpenControlFile(&kind));
        if (!control) {
            SetStatusText("cannot open file 'control' ");
            if (!kind) FailWithLog(-4, "Error, cannot open file 'control'\n");
            // What it is says why it cannot be read: that is the run's last line.
            LogAppend("Error, cannot open file 'control'\n");
            EndRunBecause(-4, true, "Error: 'control' is %s, not a file", kind);
        }
        SetStatusText(" Reading data file    ");
        SetModuleName(" In kread         ");
        LogAppend("RIVAX 2 2013 output file.\n");
        LogAppend("Reading 'control'\n\n");

        StoreAllDefaults();
        FirstPass(control.get());
        // A read error looks like an empty file to the pass: nothing would
        // run and the run would end cleanly.
        if (std::ferror(control.get())) {
            SetStatusText("cannot open file 'control' ");
            FailWithLog(-4, "Error, cannot open file 'control'\n");
        }
    }
    ReadControlLines();
    RecheckAgainstFinalSizes();

    if (!W1Given) ScanGeodataLevels();
    LogAppend("TurbulenceModel = %d (F 24)\n", TurbulenceModel);

    if (NoThreads == 0) {
        omp_set_num_threads(1);
        omp_set_dynamic(0);
    }
    // F 206 0 (the default) runs one thread.
    LogAppend("Number of threads: %d (F 206)\n", std::max(NoThreads, 1));

    CheckBeforeAllocation();
    if (AllocateStructuredArrays() != 0) FailWithLog(-3, "Could not allocate enough memory");
    if (!LogAvailable()) FailLogUnavailable();

    CheckAfterAllocation();

    {
        InputFile control(OpenControlFile());
        if (!control) {
            SetStatusText("cannot open file 'control' ");
            EndRun(-3);
        }
        SecondPass(control.get());
    }

    StartStructuredGrid();
    ReadCyclicFile();
    ReadInflowFile();
    ClearTimeoRecords();
    ReadInspaceFile();
    SetStatusText(" Have read data file    ");
}

// Without sediment sizes (G 1 or F 79 with 0) there are no fractions to sum.
void CheckGrainFractionSum() {
    if (NoSizes <= 0) return;
    double sum = 0.0;
    for (int s = 1; s <= NoSizes && s <= kMaxSizes; ++s) sum += GrainFractions[0][s];
    if (std::fabs(sum - 1.0) > 1e-4) {
        LogAppend("Error, N - data sets : Sum of fractions = %e\n", sum);
        FailWithLog(-4, "Number of N data sets read: %d\n\n", NoNDataSets);
    }
}

void CheckBeforeAllocation() {
    if (NoNDataSets == 0) {
        char name[64];
        if (MpiPart != 0) {
            std::snprintf(name, sizeof name, "fracres.mpi%d", MpiPart);
        } else {
            std::snprintf(name, sizeof name, "fracres");
        }
        InputFile fracres(name);
        if (fracres) NoNDataSets = -1;
        if (NoNDataSets == 0 && FlagTSC > 0 && NoSizes > 1) {
            LogAppend("For sediment computations (F 37) it is necessary to specify N data sets\n");
            FailWithLog(-1, "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n");
        }
    }
    // The face-based laws know the rough, smooth and transitional laws only;
    // another law (or none, F 120) with them is refused once every data set
    // has been read, whichever came last.
    if (!FaceWallLawSupported()) {
        FailWithLog(-1, "The combination F 305 1 and F 15 %d has no wall law: use F 15 0, 5 or 8 with F 305 1\n",
                    WallLaw);
    }
    if (F7EFlag == 1 && NoThreads > 0) {
        LogAppend("The combination F 206 > 0 and F 7 E will give inconsistent results in the\n");
        FailWithLog(-1, "pressure-correction function\n\n");
    }
    if (MultigridChoice > 0 && FreeSurfaceOption >= 13 && FreeSurfaceOption <= 19) {
        LogAppend("The combination of values on the F 168 and F 36 data sets in the control file \n");
        LogAppend("will not work. It is recommended to set the F 168 data set to zero when using \n");
        FailWithLog(-1, "your choise of F 36 data set.\n\n");
    }
}

void CheckAfterAllocation() {
    if (NoG7Records < 0) {
        LogAppend("Input error for G 7 in control\n");
        FailWithLog(-1, "Error = %d\n", NoG7Records);
    }
    if (FlagTSC > 0 && GridAlgorithm == 0) {
        LogAppend("Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n");
        FailWithLog(-1, "Often F 64 11 is used in combination with F 37\n");
    }
    if (BedChangeRoutine > 0 && (BedChangeVariant > 0 || BankFailureOption > 0 || F144Option > 0)) {
        FailWithLog(-1, "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or "
                        "F 266 data sets\n");
    }
    if (std::fabs(ArtificialViscosity) > 1e-20) LogAppend("Warning: using artificial viscosity of %e\n", ArtificialViscosity);
    if (F23Value1 > 1e-10) LogAppend("Using accelerated deposition routine\n");
    CheckGrainFractionSum();
}
