// The optional boundary profile files read at the end of the control reader:
// `cyclic` (a vertical profile of U, k and epsilon), `inflow` (a table of
// U, V, W, k and epsilon over the inflow section) and `inspace` (sediment
// concentration polynomials of the inflow, fixed or in time). Each is read
// through its description (input/file_descriptions.cpp); the rules across
// values stay here.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/described_file.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/text_input.h"
#include "input/file_descriptions.h"
#include "input/input_services.h"
#include "state/globals.h"

namespace {

constexpr int kLargestInflowPoint = kInflowPoints - 2;  // 499
constexpr int kLargestInflowLevel = kInflowLevels - 2;  // 49
constexpr int kInspaceCoefficients = 10;

// The statuses the inspace rules always ended the run with.
constexpr int kInspaceWithoutSeries = -9;
constexpr int kInspaceTooManyTimes = -10;
constexpr int kInspaceTimesFall = -11;
constexpr int kInspaceFixedWithSeries = -12;

void InspaceB(const DescribedReader& reader, const FileRecord& r) {
    if (InspaceTimeCount != 0) {
        reader.refuseAt(r.line,
                        "the B data set can not be used with the F 294 data set in the control file (a B line gives a "
                        "fixed profile, F 294 a series of C lines in time)",
                        kInspaceFixedWithSeries);
    }
    const int s = r.integer(0);
    for (int k = 1; k <= kInspaceCoefficients; ++k) InspaceProfile[s][k] = r.values[static_cast<size_t>(k)];
}

// A time is counted only when it fits the levels F 294 made room for.
void InspaceT(const DescribedReader& reader, const FileRecord& r) {
    if (InspaceTimeCount == 0) {
        reader.refuseAt(r.line, "the T data set has to be used together with the F 294 data set", kInspaceWithoutSeries);
    }
    if (NoInspaceTimes >= InspaceTimeCount + 2) {
        reader.refuseAt(r.line,
                        "more T data sets than F 294 makes room for (" + std::to_string(InspaceTimeCount + 2) +
                            "): increase F 294 integer",
                        kInspaceTooManyTimes);
    }
    const int n = NoInspaceTimes;
    const double time = r.values[0];
    if (n > 0 && InspaceTimes[n - 1] > time) {
        char what[160];
        std::snprintf(what, sizeof what, "time steps has to increase for time step %d: %g s follows %g s", n, time,
                      InspaceTimes[n - 1]);
        reader.refuseValue(r, 0, what, kInspaceTimesFall);
    }
    InspaceTimes[n] = time;
    NoInspaceTimes = n + 1;
}

void InspaceC(const DescribedReader& reader, const FileRecord& r) {
    if (InspaceTimeCount == 0) {
        reader.refuseAt(r.line, "the C data set has to be used together with the F 294 data set", kInspaceWithoutSeries);
    }
    if (NoInspaceTimes == 0) {
        reader.refuseAt(r.line, "a T data set has to come before the first C data set", kInspaceWithoutSeries);
    }
    const int level = NoInspaceTimes - 1;
    const int s = r.integer(0);
    for (int k = 1; k <= kInspaceCoefficients; ++k) InspaceConcSeries[level][s][k] = r.values[static_cast<size_t>(k)];
}

}  // namespace

void ReadCyclicFile() {
    if (CyclicFileFlag != 0 || CyclicInterval <= 0) return;
    InputFile file("cyclic");
    if (!file) {
        LogAppend("Have not used cyclic file\n");
        return;
    }
    const FileDescription description = DescribeCyclic();
    DescribedReader reader(description, file.get());
    const int storable = std::min(NoGridLinesZ, kCyclicLevels - 1);
    int last = 0;
    FileRecord r;
    CyclicFileLevels = CyclicFileLastLine = 0;
    while (reader.next(r)) {
        // A line given twice or left out would put every level after it one
        // off, or end the profile there.
        const int k = last + 1;
        if (r.integer(0) != k) {
            reader.refuseValue(r, 0,
                               "the levels run 1, 2, 3 ... from the bed, one line each: level " + std::to_string(k) +
                                   " is due here");
        }
        CyclicU[k] = r.values[1];
        CyclicK[k] = r.values[2];
        CyclicE[k] = r.values[3];
        last = k;
        CyclicFileLevels = k;
        CyclicFileLastLine = static_cast<int>(r.line);
    }
    if (last >= storable && storable < NoGridLinesZ) {
        LogAppend("Warning: only the first %d levels of the cyclic file can be stored; the rest is not read\n",
                  storable);
    }
    LogAppend("Have read %d points from cyclic file\n", last);
    if (last > 1) CyclicFileFlag = 1;
}

void ReadInflowFile() {
    InputFile file("inflow");
    if (!file) {
        LogAppend("Have not used inflow file\n");
        return;
    }
    const FileDescription description = DescribeInflow();
    DescribedReader reader(description, file.get());
    FileRecord r;
    FileRecord first;
    long lines = 0;
    bool inward = false;
    while (reader.next(r)) {
        const int i = r.integer(0);
        const int j = r.integer(1);
        if (i > kLargestInflowPoint) {
            reader.refuseValue(r, 0, "too large index: the table holds the points 0 to 499", -2);
        }
        if (j > kLargestInflowLevel) {
            reader.refuseValue(r, 1, "too large index: the table holds the levels 0 to 49", -2);
        }
        InflowFileU[i][j] = r.values[2];
        InflowFileV[i][j] = r.values[3];
        InflowFileW[i][j] = r.values[4];
        InflowFileK[i][j] = r.values[5];
        InflowFileE[i][j] = r.values[6];
        NoInflowPoints = std::max(NoInflowPoints, i);
        NoInflowLevels = std::max(NoInflowLevels, j);
        // The table's corner and lines, for the flow to hold the inflow
        // section against when it first takes the table in.
        InflowFileLeastPoint = lines == 0 ? i : std::min(InflowFileLeastPoint, i);
        InflowFileLeastLevel = lines == 0 ? j : std::min(InflowFileLeastLevel, j);
        if (lines == 0) InflowFileFirstLine = static_cast<int>(r.line);
        InflowFileLastLine = static_cast<int>(r.line);
        // U and V count into the grid, on whichever side the section lies.
        inward = inward || !(r.values[2] < 0.0) || r.values[3] > 0.0;
        if (lines == 0) first = r;
        ++lines;
    }
    // A table of no point or no level past 0 is never used: the run would go
    // on as without the file.
    if (NoInflowPoints == 0 || NoInflowLevels == 0) {
        reader.refuseValue(first, NoInflowPoints == 0 ? 0 : 1,
                           std::string("every D line has the ") + (NoInflowPoints == 0 ? "point" : "level") +
                               " index 0, which the inflow never uses: the file would go unused",
                           -8);
    }
    if (!inward) {
        reader.refuseValue(first, 2,
                           "every U of the table is negative and no V positive: the profile would carry the water out "
                           "of the grid (U and V count into it)",
                           -3);
    }
    LogAppend("Have read %ld points in a %d x %d array from inflow file\n", lines, NoInflowPoints, NoInflowLevels);
}

void ReadInspaceFile() {
    InputFile file("inspace");
    if (!file) return;
    const FileDescription description = DescribeInspace();
    DescribedReader reader(description, file.get());
    FileRecord r;
    bool first = true;
    while (reader.next(r)) {
        // The mode opens the file: without it in the first line the file
        // was read and never used.
        if (first) {
            first = false;
            if (r.key() != 'A') {
                reader.refuseAt(r.line, std::string("the file opens with its ") + r.key() +
                                            " data set where the A data set (the mode) is due");
            }
            if (r.line != 1) {
                reader.refuseAt(1, "the A data set (the mode) must stand on the file's first line");
            }
            InspaceMode = r.integer(0);
            continue;
        }
        switch (r.key()) {
            case 'A': reader.refuseAt(r.line, "a second A data set: the mode is given once, on the first line");
            case 'B': InspaceB(reader, r); break;
            case 'T': InspaceT(reader, r); break;
            case 'C': InspaceC(reader, r); break;
            default: break;
        }
    }
    LogAppend("Inspace file read: \n");
}
