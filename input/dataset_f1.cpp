// Handlers of the data sets F 1 to F 49.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"
#include "input/control_description.h"
#include "input/control_reader.h"
#include "state/globals.h"

RIVAX_PARAMS_F1(RIVAX_DEFINE_PARAM)

char RunChoice[kRunChoiceSize];
char RunOptions[kRunChoiceSize];
int F30Values[10];

void StoreDefaultsF1() {
    RIVAX_PARAMS_F1(RIVAX_STORE_DEFAULT)
    std::memset(RunChoice, 0, sizeof RunChoice);
    std::memset(RunOptions, 0, sizeof RunOptions);
    std::memset(F30Values, 0, sizeof F30Values);
}

namespace {

bool Printable(int c) { return c >= 32 && c <= 126; }

// Refuses F n when its value k (from 0), stored at v, lies outside its range.
void Check(int number, size_t k, ValueRef v) {
    if (!ControlValueInRange('F', number, k, v)) RefuseF(number);
}

// The rest of the line from the stream's position; the stream stays where it
// was, since the pass reads on from there.
std::string PeekRestOfLine(FILE* fp) {
    std::string rest;
    const long back = std::ftell(fp);
    if (back < 0) return rest;
    for (int c = std::getc(fp); c != EOF && c != '\n'; c = std::getc(fp)) rest.push_back(static_cast<char>(c));
    std::fseek(fp, back, SEEK_SET);
    return rest;
}

std::string ByteName(unsigned char c) {
    if (c == '\t') return "a tab";
    if (c == '\r') return "a carriage return";
    char name[48];
    std::snprintf(name, sizeof name, "the byte %d, which is no printable character,", c);
    return name;
}

// Only the first ten characters of F 2 run (the blank after the number
// among them), and its reading stops at the first byte that is no printable
// character. Stored projects rely on that window, so it stays; a capital
// that would be dropped by it is refused rather than silently not run. A word
// of small letters only is a note, as inside the window. A word that starts
// past the window, after the letters and blanks, is a comment, as stored
// projects write one (F 2 UW        Run the flow); a capital of a word that
// runs on past the window is refused, as it would be lost.
void RefuseLettersThatWouldNotRun(const std::string& text) {
    const auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const size_t window = static_cast<size_t>(kRunPositions);
    size_t stop = text.size();
    for (size_t k = 0; k < text.size(); ++k) {
        if (!Printable(static_cast<unsigned char>(text[k]))) {
            stop = k;
            break;
        }
    }
    bool lettersInWindow = false;
    for (size_t pos = 0; pos < text.size();) {
        const auto inWord = [&](size_t k) { return text[k] != ' ' && Printable(static_cast<unsigned char>(text[k])); };
        if (!inWord(pos)) {
            ++pos;
            continue;
        }
        size_t end = pos;
        bool capital = false;
        for (; end < text.size() && inWord(end); ++end) capital = capital || isUpper(text[end]);
        if (pos >= window && pos < stop && lettersInWindow) {
            std::string comment = text.substr(pos, stop - pos);
            while (!comment.empty() && comment.back() == ' ') comment.pop_back();
            bool commentCapital = false;
            for (const char c : comment) commentCapital = commentCapital || isUpper(c);
            if (commentCapital) {
                LogAndShowLine("Note: F 2 runs the letters of its first %d characters (the blank after the number "
                               "counts among them); '%s' after them is taken as a comment\n",
                               kRunPositions, comment.c_str());
            }
            return;
        }
        for (; capital && pos < end; ++pos) {
            if (!isUpper(text[pos])) continue;
            if (pos > stop) {
                LogAppend("Error for F 2 in control: letter '%c' stands after %s, where the reading of the run "
                          "letters stops, so it would not run\n",
                          text[pos], ByteName(static_cast<unsigned char>(text[stop])).c_str());
                FailWithLog(kControlRefusedStatus,
                            "Write the letters of F 2 after one blank, with no tab or other control byte among them\n");
            }
            if (pos >= window) {
                LogAppend("Error for F 2 in control: letter '%c' stands past the first %d characters of F 2 (the "
                          "blank after the number counts among them), which are the letters that run, so it would "
                          "not run\n",
                          text[pos], kRunPositions);
                FailWithLog(kControlRefusedStatus, "Write at most %d letters, after one blank: F 2 UVYWMH\n",
                            kRunPositions - 1);
            }
        }
        lettersInWindow = lettersInWindow || capital;
        pos = end;
    }
}

// F 2: the run letters, byte by byte from the byte right after the number.
void ReadRunChoice(FILE* fp) {
    std::memset(RunChoice, ' ', sizeof RunChoice);
    std::string text;
    bool lineEnded = false;
    for (int k = 0; k < kRunChoiceSize; ++k) {
        int c = std::getc(fp);
        if (c == EOF) {
            lineEnded = true;
            break;
        }
        RunChoice[k] = static_cast<char>(c);
        if (c == '\n') {
            lineEnded = true;
            break;
        }
        text.push_back(static_cast<char>(c));
        if (!Printable(c)) break;
    }
    if (!lineEnded) text += PeekRestOfLine(fp);
    // A line end of CR LF is no byte among the letters.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    RefuseLettersThatWouldNotRun(text);
}

// F 7: option letters into positions 1..8; each acts as it is stored.
void ReadRunOptions(FILE* fp) {
    std::memset(RunOptions + 1, ' ', 8);
    for (int k = 1; k <= 8; ++k) {
        int c = std::getc(fp);
        if (c == EOF) break;
        RunOptions[k] = static_cast<char>(c);
        switch (c) {
            case 'B': BedThicknessCheckOption = 1; break;
            case 'E': F7EFlag = 1; break;
            case 'P': F7PGOption = 1; break;
            case 'G': F7PGOption = 2; break;
            case 'S':
            case 'F':
                LogAppend("Error for F 7 data set in control file\n");
                FailWithLog(-1, "Use 10 spaces after the letters on the F 7 data set\n");
            default: break;
        }
        if (!Printable(c)) break;
    }
}

}  // namespace

bool ReadDataSetF1(int n, const ControlValues& in) {
    switch (n) {
        case 1: ScanValues(in, {&DebugOption}); break;
        case 2: ReadRunChoice(in.stream()); break;
        case 3:
        case 5: {
            double unused = 0.0;
            ScanValues(in, {&unused});
            break;
        }
        case 4: ScanValues(in, {&F4Value1, &NoSedIterations, &F4Value3}); break;
        case 6: ScanValues(in, {&VanRijnCoef, &VanRijnExpT, &VanRijnExpD}); break;
        case 7: ReadRunOptions(in.stream()); break;
        case 8: ScanValues(in, {&F8Value}); Check(n, 0, &F8Value); break;
        case 9: ScanValues(in, {&F9Value}); Check(n, 0, &F9Value); break;
        case 10:
            ScanValues(in, {&SedFormula});
            if (!std::strchr("REMYSAI", SedFormula) || SedFormula == '\0') RefuseF(n);
            break;
        case 11:
            ScanValues(in, {&SedRelativeDensity, &CriticalShields});
            Check(n, 0, &SedRelativeDensity);
            Check(n, 1, &CriticalShields);
            break;
        case 12:
            ScanValues(in, {&F12Value});
            Check(n, 0, &F12Value);
            break;
        case 13: {
            double unused = 0.0;
            ScanValues(in, {&unused});
            Check(n, 0, &unused);
            break;
        }
        case 14: ScanValues(in, {&ArtificialViscosity}); Check(n, 0, &ArtificialViscosity); break;
        case 15:
            ScanValues(in, {&WallLaw});
            Check(n, 0, &WallLaw);
            break;
        case 16:
            ScanValues(in, {&WallRoughness});
            Check(n, 0, &WallRoughness);
            InflowRoughness = WallRoughness;
            break;
        case 17: ScanValues(in, {&TimeStep}); Check(n, 0, &TimeStep); break;
        case 18: ScanValues(in, {&SedBuoyancyFactor}); Check(n, 0, &SedBuoyancyFactor); break;
        case 19: {
            double unused = 0.0;
            ScanValues(in, {&unused});
            Check(n, 0, &unused);
            break;
        }
        case 20: ScanValues(in, {&NoRunPasses}); Check(n, 0, &NoRunPasses); break;
        case 21: ScanValues(in, {&RhieChowRelax}); Check(n, 0, &RhieChowRelax); break;
        case 22:
            ScanValues(in, {&F25Value1, &F25Value2});
            Check(n, 0, &F25Value1);
            Check(n, 1, &F25Value2);
            break;
        case 23:
            ScanValues(in, {&F23Value1, &F23Value2});
            Check(n, 0, &F23Value1);
            Check(n, 1, &F23Value2);
            break;
        case 24: ScanValues(in, {&TurbulenceModel}); Check(n, 0, &TurbulenceModel); break;
        case 25:
            ScanValues(in, {&F25Value1, &F25Value2, &F25Value3, &F25Value4, &F25Int5});
            Check(n, 0, &F25Value1);
            Check(n, 1, &F25Value2);
            Check(n, 2, &F25Value3);
            Check(n, 3, &F25Value4);
            Check(n, 4, &F25Int5);
            break;
        case 26: ScanValues(in, {&BedSolidFraction}); Check(n, 0, &BedSolidFraction); break;
        case 27:
            ScanValues(in, {&F27Int});
            Check(n, 0, &F27Int);
            LogAppend("Using SOU scheme for sediment calculations\n");
            break;
        case 28: {
            int a = 0, b = 0, c = 0;
            double d = 0.0;
            ScanValues(in, {&a, &b, &c, &d});
            Check(n, 0, &a);
            Check(n, 1, &b);
            Check(n, 2, &c);
            Check(n, 3, &d);
            break;
        }
        case 30:
            ScanValues(in, {&F30Values[0], &F30Values[1], &F30Values[2], &F30Values[3], &F30Values[4],
                            &F30Values[5]});
            for (int k = 0; k < 6; ++k) Check(n, static_cast<size_t>(k), &F30Values[k]);
            break;
        case 31: {
            double a = 0.0, b = 0.0;
            ScanValues(in, {&a, &b});
            Check(n, 0, &a);
            Check(n, 1, &b);
            break;
        }
        case 32: {
            double unused = 0.0;
            ScanValues(in, {&unused});
            Check(n, 0, &unused);
            break;
        }
        case 33: {
            int got = ScanValues(in, {&TimeStep, &NoIterPerStep});
            Check(n, 0, &TimeStep);
            Check(n, 1, &NoIterPerStep);
            if (got < 2) FailWithLog(kControlRefusedStatus, "Two numbers are required on F 33 data set\n");
            break;
        }
        case 34: ScanValues(in, {&ArtEddyVisc}); Check(n, 0, &ArtEddyVisc); break;
        case 35: {
            double unused = 0.0;
            ScanValues(in, {&unused});
            Check(n, 0, &unused);
            break;
        }
        case 36:
            ScanValues(in, {&FreeSurfaceOption});
            Check(n, 0, &FreeSurfaceOption);
            if (FreeSurfaceOption == 1 || (FreeSurfaceOption >= 11 && FreeSurfaceOption <= 17)) {
                HydrostaticPressureFlag = 1;
            }
            if (FreeSurfaceOption == 11) SimpleVariant = 30;
            break;
        case 37: ScanValues(in, {&FlagTSC}); Check(n, 0, &FlagTSC); break;
        case 38: ScanValues(in, {&LargeResidualFactor}); Check(n, 0, &LargeResidualFactor); break;
        case 39: {
            double unused = 0.0;
            ScanValues(in, {&unused});
            Check(n, 0, &unused);
            break;
        }
        case 40: ScanValues(in, {&StratificationFactor}); Check(n, 0, &StratificationFactor); break;
        case 41:
            ScanValues(in, {&KoominDepth});
            Check(n, 0, &KoominDepth);
            KoominMode = 41;
            break;
        case 42:
            ScanValues(in, {&KoominLevel});
            Check(n, 0, &KoominLevel);
            KoominMode = 42;
            break;
        case 47:
            ScanValues(in, {&GeodataReportDistance});
            Check(n, 0, &GeodataReportDistance);
            ScanValues(in, {&GeodataSearchRadius});
            break;
        case 48: ScanValues(in, {&OutputSelector}); Check(n, 0, &OutputSelector); break;
        default: return false;
    }
    return true;
}
