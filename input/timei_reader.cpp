// The `timei` file: the time series of an unsteady run and the monitoring
// records of `timeo`, read through its description (input/file_descriptions).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/log.h"
#include "base/status.h"
#include "base/text_input.h"
#include "input/file_descriptions.h"
#include "input/input_services.h"
#include "state/globals.h"

namespace {

constexpr const char* kTimeiFile = "timei";
constexpr double kSameTime = 0.0001;

// Error codes of the reader; the run ends with the negative of one.
enum TimeiCode {
    kOk = 0,
    kORecordHead = 1,
    kONegativeStart = 2,
    kOStartFalls = 3,
    kOItem = 4,
    kOItemLetter = 5,
    kOItemSecond = 6,
    kTooManyORecords = 7,
    kTimeOrValues = 8,
    kTimesFall = 9,
    kTooFewNumbers = 10,
    kTooManyRows = 11,
    kWindOrSediment = 12,
    kKinetics = 13,
    kLevelOrComponentIn = 14,
    kTimesDiffer = 15,
    kStoppedEarly = 16,
    kOComponent = 17,
    kNothingInTheFile = 18,
    kRowNeverUsed = 19,
    kNoRowToRepeat = 21,
    kDRowAfterOtherRows = 22,
    kCTooFew = 20,
    kQTooFew = 30,
    kQTime = 63,
    kCTime = 64,
    kHValues = 65,
    kIConcentrations = 101,
    kDDischarges = 102,
    kJConcentrations = 103,
};

// Why the reading ended: a code, the line, what was wrong. `own` marks the
// rules across values that the reader checks itself (times that fall, a row
// past F 81); the rest are the description's refusals, whose words say the
// record, the field and the value.
struct TimeiRefusal {
    int code;
    long line;
    std::string what;
    bool own;
};

using Role = TimeiRole;

// The code of a refusal of the description: that of the value's own "not
// read" error, so that a damaged value ends the run with the status its
// kind of line always had. Bytes that are no text, or words where no data
// set stands, stop the reading before the end of the file.
int CodeOf(const RecordSpec* record, const FieldSpec* field) {
    if (record == nullptr) return kStoppedEarly;
    const char key = record->key;
    if (field == nullptr) {
        switch (key) {
            case 'H': return kHValues;
            case 'D': return kDDischarges;
            case 'Q': return kQTooFew;
            case 'C': return kCTooFew;
            case 'O': return kORecordHead;
            default: return kTimeOrValues;
        }
    }
    switch (static_cast<Role>(field->role)) {
        case Role::Time:
            return key == 'H' ? kHValues : key == 'Q' ? kQTime : key == 'C' ? kCTime : kTimeOrValues;
        case Role::Discharge1: case Role::Discharge2: case Role::Sediment: return kTimeOrValues;
        case Role::Level2: return key == 'H' ? kHValues : kTimeOrValues;
        case Role::Level:
            return key == 'H' ? kHValues : (key == 'D' || key == 'N') ? kLevelOrComponentIn : kTimeOrValues;
        case Role::Concentration:
            return key == 'I' ? kIConcentrations : key == 'J' ? kJConcentrations : kCTooFew;
        case Role::SpeedOfWind: case Role::WindX: case Role::WindY: return kWindOrSediment;
        case Role::Kinetics: return kKinetics;
        case Role::ComponentIn: return kLevelOrComponentIn;
        case Role::MValue: return kTooFewNumbers;
        case Role::DischargeOfGroup: return key == 'D' ? kDDischarges : key == 'Q' ? kQTooFew : kTooFewNumbers;
        case Role::Start: return kONegativeStart;
        case Role::Count: return kORecordHead;
        case Role::Item: case Role::Number: return kOItem;
        case Role::NodeJ: case Role::Size: return kOItemSecond;
        case Role::Component: return kOComponent;
        case Role::Unknown: break;
    }
    return kStoppedEarly;
}

// What went wrong, in one line: the first line a code writes to `boogie`,
// and the words of the codes of the O lines, which have no lines of their
// own there.
std::string CodeWords(int code) {
    char text[400];
    switch (code) {
        case kOStartFalls: return "an O line starts before the O line above it";
        case kOItem: return "an item of an O line needs its letter and a number of 0 or more";
        case kOItemLetter: return "an item of an O line has a letter that names nothing to monitor";
        case kTooManyORecords:
            std::snprintf(text, sizeof text, "more O lines than the %d the monitoring holds", kTimeoRecords);
            return text;
        case kTimesFall: return "The times on the data set are not in increasing order";
        case kTooManyRows:
            return "Too many time steps given in the timei file. Use F 81 in the control file or increase its "
                   "existing value";
        case kTimesDiffer: return "The times on the I/J and D data sets are not the same";
        case kRowNeverUsed: return "Two rows of the series stand at one time where one of them is never used";
        case kNoRowToRepeat: return "A D, Q or C line repeats the time of a row that no line before it gives";
        case kDRowAfterOtherRows:
            return "A D line gives a row of its own after another line has given one: D lines give every row's time "
                   "only before all other rows";
        case kNothingInTheFile:
            return "The file 'timei' holds no data set (it is blank, or holds only notes): a series cut to nothing "
                   "would run the whole time without its data";
        default: return "";
    }
}

// The own lines of a rule's code; the codes of the O lines have none.
void LogCodeLines(int code) {
    switch (code) {
        case kOStartFalls: case kOItem: case kOItemLetter: case kTooManyORecords:
            return;
        // The limit's line has no line end of its own: the count of rows read follows on it.
        case kTooManyRows: LogAppend("%s", CodeWords(code).c_str()); return;
        default: break;
    }
    const std::string words = CodeWords(code);
    if (!words.empty()) LogAppend("%s\n", words.c_str());
}

bool MonitoredLetter(char letter) {
    switch (letter) {
        case 'a': case 'c': case 'd': case 'e': case 'f': case 'h': case 'k': case 'm':
        case 'p': case 'q': case 't': case 'u': case 'v': case 'w': case 'z': case 'Q':
            return true;
        default:
            return false;
    }
}

class TimeiReader {
public:
    TimeiReader() : description_(DescribeTimei()) {}

    // Reads every data set of the file; a refusal ends the read (TimeiRefusal).
    void read(FILE* fp) {
        long records = 0;
        try {
            DescribedReader reader(description_, fp);
            FileRecord r;
            while (reader.next(r)) store(r);
            records = reader.records();
        } catch (const TimeiDescribedRefusal& refusal) {
            throw TimeiRefusal{CodeOf(refusal.record, refusal.field), refusal.line, refusal.what, false};
        }
        if (records == 0) throw TimeiRefusal{kNothingInTheFile, 0, CodeWords(kNothingInTheFile), true};
    }

private:
    [[noreturn]] static void refuse(int code, const FileRecord& r, const std::string& detail = "") {
        throw TimeiRefusal{code, r.line, CodeWords(code) + detail, true};
    }

    static Role roleOf(const FileRecord& r, size_t k) { return static_cast<Role>(r.fields[k]->role); }

    void store(const FileRecord& r) {
        switch (r.key()) {
            case 'I': case 'J': case 'M': case 'N': case 'H': row(r); return;
            case 'D': dischargesD(r); return;
            case 'Q': dischargesQ(r); return;
            case 'C': concentrationsC(r); return;
            case 'O': monitor(r); return;
            default: return;
        }
    }

    // The rows' times rise: a time below the one before names both lines,
    // as either may be the one mistyped.
    void timesRise(const FileRecord& r, int t) {
        if (t > 0 && TimeiTime[t - 1] > TimeiTime[t]) {
            char detail[200];
            std::snprintf(detail, sizeof detail, ": %.10g s at line %ld after %.10g s at line %ld", TimeiTime[t], r.line,
                          TimeiTime[t - 1], lineOfRow(t - 1));
            refuse(kTimesFall, r, detail);
        }
        sameTimeRows(r, t);
        lastRow_ = r.values;
        lastRowKey_ = r.key();
    }

    // Two rows at one time make a step: the first holds up to that time, the
    // second from it on. A third at the same time (the middle one), or a
    // second at time 0, where the series starts, leaves a row that is never
    // used: an entry given twice. A line given twice alike reads as once.
    void sameTimeRows(const FileRecord& r, int t) const {
        if (t == 0 || TimeiTime[t - 1] != TimeiTime[t]) return;
        if (r.key() == lastRowKey_ && r.values == lastRow_) return;
        const bool third = t >= 2 && TimeiTime[t - 2] == TimeiTime[t];
        if (!third && !(t == 1 && TimeiTime[0] == 0.0)) return;
        char detail[300];
        if (third) {
            std::snprintf(detail, sizeof detail,
                          ": lines %ld, %ld and %ld give rows at %.10g s, with other values: the middle one is never used "
                          "(two rows at one time make a step), and which is meant is not known",
                          lineOfRow(t - 2), lineOfRow(t - 1), r.line, TimeiTime[t]);
        } else {
            std::snprintf(detail, sizeof detail,
                          ": lines %ld and %ld give rows at 0 s, where the series starts, with other values: the first "
                          "is never used, and which is meant is not known",
                          lineOfRow(t - 1), r.line);
        }
        refuse(kRowNeverUsed, r, detail);
    }

    long lineOfRow(int t) const { return t < static_cast<int>(rowLines_.size()) ? rowLines_[t] : 0; }

    void rowFrom(const FileRecord& r, int t) {
        if (static_cast<int>(rowLines_.size()) <= t) rowLines_.resize(t + 1, 0);
        rowLines_[t] = r.line;
    }

    void inflowGiven() {
        if (TimeStep > 1e-8) TimeiInflowFlag = 1;
    }

    // The values of a row from k on; `row` for the group values of D and Q.
    void values(const FileRecord& r, int t) {
        int concentration = 0;
        int mValue = 0;
        int discharge = 1;
        const int sizes = std::max(NoSizes, 1);
        for (size_t k = 0; k < r.values.size(); ++k) {
            const double v = r.values[k];
            switch (roleOf(r, k)) {
                case Role::Time: TimeiTime[t] = v; break;
                case Role::Discharge1: TimeiDischarge[t][0] = v; break;
                case Role::Discharge2: TimeiDischarge[t][1] = v; break;
                case Role::Level2: TimeiLevel2[t] = v; break;
                case Role::Level: TimeiLevel[t] = v; break;
                case Role::Sediment: TimeiSediment[t] = v; break;
                case Role::Concentration: {
                    const int g = concentration / sizes;
                    const int s = concentration % sizes + 1;
                    TimeiConc[t][g * NoSizes + s] = v;
                    ++concentration;
                    break;
                }
                case Role::SpeedOfWind: TimeiWind[t][0] = v; break;
                case Role::WindX: TimeiWind[t][1] = v; break;
                case Role::WindY: TimeiWind[t][2] = v; break;
                case Role::Kinetics: TimeiKinetics[t] = v; break;
                case Role::ComponentIn: TimeiComponentIn[t] = v; break;
                case Role::MValue: TimeiConc[t][mValue++] = v; break;
                case Role::DischargeOfGroup: TimeiDischarge[t][discharge++] = v; break;
                default: break;
            }
        }
    }

    bool hasRole(const FileRecord& r, Role role) const {
        for (size_t k = 0; k < r.values.size(); ++k) {
            if (roleOf(r, k) == role) return true;
        }
        return false;
    }

    // I, J, M, N and H lines: a row of their own.
    void row(const FileRecord& r) {
        const int t = NoTimeiSteps;
        if (t >= MaxTimeiSteps) refuse(kTooManyRows, r);
        values(r, t);
        timesRise(r, t);
        rowFrom(r, t);
        NoTimeiSteps = t + 1;
        switch (r.key()) {
            case 'I': case 'H':
                TimeiTimeStepFlag = 0;
                TimeiLevelFlag = TimeiLevel2Flag = 1;
                break;
            case 'J':
                TimeiTimeStepFlag = 1;
                TimeiLevelFlag = TimeiLevel2Flag = 1;
                break;
            case 'M':
                if (hasRole(r, Role::MValue)) TimeiMValuesFlag = 1;
                TimeiTimeStepFlag = 1;
                break;
            case 'N':
                if (hasRole(r, Role::MValue)) TimeiMValuesFlag = 1;
                if (hasRole(r, Role::Level)) TimeiLevelFlag = 1;
                TimeiTimeStepFlag = 1;
                inflowGiven();
                break;
            default: break;
        }
    }

    // The row a D, Q or C line repeats must have the line's time.
    void sameTime(const FileRecord& r, int t) const {
        if (t >= NoTimeiSteps) {
            char detail[300];
            std::snprintf(detail, sizeof detail,
                          ": the %s repeats the time of row %d, but the lines before it give %d %s (I, J, M, N, H or D "
                          "lines give the rows; Q and C lines follow them)",
                          r.spec->name.c_str(), t + 1, NoTimeiSteps, NoTimeiSteps == 1 ? "row" : "rows");
            refuse(kNoRowToRepeat, r, detail);
        }
        if (std::fabs(r.values.at(0) - TimeiTime[t]) > kSameTime) {
            char detail[200];
            std::snprintf(detail, sizeof detail, ": the %s's time is %.10g s, that of row %d at line %ld is %.10g s",
                          r.spec->name.c_str(), r.values.at(0), t + 1, lineOfRow(t), TimeiTime[t]);
            refuse(kTimesDiffer, r, detail);
        }
    }

    // D lines either repeat the times of the rows that other lines gave, or,
    // when they come first, give the times themselves.
    void dischargesD(const FileRecord& r) {
        if (q_ >= MaxTimeiSteps) refuse(kTooManyRows, r);
        // Once an I, J, M, N or H line has added a row behind the D lines'
        // rows, a D line that gives a time would write over that row and
        // leave a row of nothing at the end of the series.
        if (dGivesTimes_ && q_ != NoTimeiSteps) {
            char detail[300];
            std::snprintf(detail, sizeof detail,
                          ": the D lines before it give rows 1 to %d, and line %ld gives row %d after them; give "
                          "the rows of the other lines first and a D line for each that repeats its time",
                          q_, lineOfRow(q_), q_ + 1);
            refuse(kDRowAfterOtherRows, r, detail);
        }
        if (NoTimeiSteps == 0 || dGivesTimes_) {
            dGivesTimes_ = true;
            values(r, q_);
            timesRise(r, q_);
            rowFrom(r, q_);
        } else {
            sameTime(r, q_);
            const double time = TimeiTime[q_];
            values(r, q_);
            TimeiTime[q_] = time;  // the row's own time stays
        }
        if (hasRole(r, Role::Level)) TimeiLevelFlag = 1;
        ++q_;
        if (dGivesTimes_) ++NoTimeiSteps;
        inflowGiven();
    }

    void dischargesQ(const FileRecord& r) {
        if (q_ >= MaxTimeiSteps) refuse(kTooManyRows, r);
        sameTime(r, q_);
        const double time = TimeiTime[q_];
        values(r, q_);
        TimeiTime[q_] = time;
        ++q_;
        inflowGiven();
    }

    void concentrationsC(const FileRecord& r) {
        if (c_ >= MaxTimeiSteps) refuse(kTooManyRows, r);
        sameTime(r, c_);
        const double time = TimeiTime[c_];
        values(r, c_);
        TimeiTime[c_] = time;
        ++c_;
    }

    // A record beyond the table is refused before anything of it is stored;
    // an item only when the whole item is sound.
    void monitor(const FileRecord& r) {
        const int n = NoTimeoRecords;
        if (n >= kTimeoRecords) refuse(kTooManyORecords, r);
        const double start = r.values.at(0);
        if (n > 0 && start < TimeoRecords[n - 1].startTime) refuse(kOStartFalls, r);
        TimeoRecord& rec = TimeoRecords[n];
        rec.startTime = start;
        rec.noItems = r.integer(1);
        size_t k = 2;
        for (int i = 0; i < rec.noItems; ++i) {
            const std::string& word = r.words.at(k++);
            const char letter = word[0];
            if (!MonitoredLetter(letter)) refuse(kOItemLetter, r, ": '" + ShownBytes(word.substr(0, 40)) + "'");
            int number = 0;
            if (word.size() == 1) {
                number = r.integer(k++);
            } else if (!WholeInt(std::string_view(word).substr(1), &number) || number < 0) {
                refuse(kOItem, r, ": '" + ShownBytes(word.substr(0, 40)) + "'");
            }
            int second = 0;
            if (letter == 'h' || letter == 'z' || letter == 'c' || letter == 'q') second = r.integer(k++);
            rec.letter[i] = letter;
            rec.value[i] = number;
            if (letter == 'h' || letter == 'z') {
                rec.value2[i] = number;
                rec.value3[i] = second;
            }
            rec.size[i] = (letter == 'c' || letter == 'q') ? second : 0;
        }
        NoTimeoRecords = n + 1;
    }

    FileDescription description_;
    std::vector<long> rowLines_;  // the line of each row's data set
    std::vector<double> lastRow_;  // the values of the row read last, and its letter
    char lastRowKey_ = 0;
    int q_ = 0;  // row of the next D or Q line
    int c_ = 0;  // row of the next C line
    bool dGivesTimes_ = false;
};

// The code, its lines, and the rows read before the error with their
// discharges, so the user can see how far the file was understood; the
// last line says where and why.
void ReportTimeiError(const TimeiRefusal& refusal) {
    const int code = refusal.code;
    LogAppend("Error in timei file: code %d\n", code);
    if (refusal.own) LogCodeLines(code);
    if (code == kTooManyRows) {
        SetStatusText("Error in 'timei': use F 81 or increase its value");
    } else {
        SetStatusText("Error in 'timei' file: code %d ", code);
    }
    LogAppend("Have read %d data sets from timei file: \n", NoTimeiSteps);
    std::string rows;
    char value[64];
    for (int t = 0; t < NoTimeiSteps; ++t) {
        std::snprintf(value, sizeof value, "%lf ", TimeiTime[t]);
        rows += value;
        for (int g = 1; g <= kTimeiDischargeGroups; ++g) {
            std::snprintf(value, sizeof value, " %lf", TimeiDischarge[t][g]);
            rows += value;
        }
        rows += '\n';
    }
    LogAppend("%s", rows.c_str());
    if (refusal.line > 0) {
        LogAppend("Reading of the '%s' file stopped at line %ld\n", kTimeiFile, refusal.line);
        LogAppend("Error in timei file: code %d at line %ld: %s\n", code, refusal.line, refusal.what.c_str());
    } else {
        LogAppend("Error in timei file: code %d: %s\n", code, refusal.what.c_str());
    }
}

}  // namespace

int ReadTimeiFile() {
    NoTimeiSteps = 0;
    TimeiLevelFlag = TimeiLevel2Flag = TimeiMValuesFlag = 0;
    NoTimeoRecords = 0;
    // A steady run has no series to fill.
    if (!TimeiTime.exists()) return 0;
    InputFile file(kTimeiFile);
    if (!file) {
        SetStatusText("have not used 'timei' file ");
        return 0;
    }
    auto conc0 = TimeiConc[0];
    for (int s = 0; s <= NoSizes && s < static_cast<int>(TimeiConc.extent2()); ++s) conc0[s] = 0.0;
    if (MaxTimeiSteps < 1) return 0;
    try {
        TimeiReader reader;
        reader.read(file.get());
    } catch (const TimeiRefusal& refusal) {
        ReportTimeiError(refusal);
        return refusal.code;
    }
    return 0;
}
