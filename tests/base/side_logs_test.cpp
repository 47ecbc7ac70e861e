// The logs the engine writes in place beside `boogie`: each one that cannot
// be written (a full disk) or opened ends the run with -3 naming it, as
// `boogie` does, instead of leaving an empty or cut log behind a run that
// looks clean.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "base/output_file.h"
#include "base/status.h"
#include "drivers/flow_drivers.h"
#include "grid/geodata.h"
#include "grid/grid_services.h"
#include "sediment/bed_concentration.h"
#include "sediment/morphology_steps.h"
#include "state/globals.h"
#include "state/timei_data.h"
#include "surface/surface_regeneration.h"
#include "tests/drivers/water_solve_case.h"

namespace {

// Bed points around the whole channel (4 m by 1.5 m).
constexpr char kGeodata[] = "E -1 -1 0.1\nE 5 -1 0.1\nE 5 3 0.1\nE -1 3 0.1\n";

EngineCall Call(const std::function<void()>& fn) {
    return CallEngine([&fn] {
        fn();
        return 0;
    });
}

void InterpolateWithDetails() {
    // The detail lines of every node, so that there is something to write.
    DebugOption = 'D';
    BlockTable[1].field8 = 1;
    InterpolateGeodata();
}

void WriteMonitorLine() {
    ClearTimeoRecords();
    NoTimeoRecords = 1;
    WriteTimeo();
}

EngineCall SolveOnce() {
    return CallEngine([] { return WaterSolve(); });
}

// A monitored run starts its monitor file afresh.
EngineCall SolveMonitored() {
    ClearTimeoRecords();
    NoTimeoRecords = 1;
    FlagTSC = 0;
    return SolveOnce();
}

EngineCall TraceOnce() {
    return Call([] {
        int header = 0;
        TraceSurfaceShift(header, 0.05, 1, 1.0);
    });
}

// A negative concentration, which goes to `test`.
void NegativeCohesiveConcentration() {
    Diameter[1] = 0.0002;
    Diameter[2] = 1e-6;
    const double fractions[3] = {0.0, 0.9, 0.1};
    CohesiveBedInput in;
    in.tau = 10.0;
    in.tauc = 0.1189;
    in.d = 0.0002;
    in.d50 = 0.0002;
    in.dstarFactor = std::pow(1.65 * 9.81e12, 0.3333);
    in.fallVelocity = -1e-4;
    in.fractions = fractions;
    in.sizes = 2;
    in.halfCell = 0.05;
    in.depth = 1.0;
    ComputeCohesiveBedConcentration(in);
}

struct SideLogCase {
    std::string name;
    const char* file;
    int opensBefore;  // opens of the file that still find room
    std::function<EngineCall()> write;
};

void PrintTo(const SideLogCase& c, std::ostream* os) { *os << c.name; }

const char* g_fullFile = nullptr;
int g_opensLeft = 0;

bool FullDisk(const char* name) {
    if (g_fullFile == nullptr || std::strcmp(name, g_fullFile) != 0) return false;
    return g_opensLeft-- <= 0;
}

// The channel with F 293 1 and bed points, one iteration per call.
class SideLog : public WaterSolveCase, public ::testing::WithParamInterface<SideLogCase> {
protected:
    void SetUp() override {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr) << "a full disk is simulated with /dev/full";
        std::fclose(full);
        Start("K 1 1\nF 293 1\n");
        WriteHere("geodata", kGeodata);
        ResetCohesiveNotices();
    }
    void TearDown() override {
        SetInPlaceOutputFaultHook(nullptr);
        g_fullFile = nullptr;
    }
};

TEST_P(SideLog, FullDiskEndsTheRunNamingTheLog) {
    const SideLogCase& c = GetParam();
    g_fullFile = c.file;
    g_opensLeft = c.opensBefore;
    SetInPlaceOutputFaultHook(FullDisk);
    const EngineCall call = c.write();
    SetInPlaceOutputFaultHook(nullptr);
    ASSERT_TRUE(call.ended) << call.log;
    EXPECT_EQ(call.status, -3);
    EXPECT_EQ(std::string(StatusText), std::string("cannot write file '") + c.file + "' ");
    EXPECT_NE(call.log.find(std::string("Error, cannot write file '") + c.file + "'\n"), std::string::npos) << call.log;
}

const SideLogCase kFullDisks[] = {
    {"BedLogOfTheReader", "boogie.bed", 0, [] { return Call([] { ReadGeodataFile(); }); }},
    {"BedLogOfTheInterpolation", "boogie.bed", 1, [] { return Call(InterpolateWithDetails); }},
    {"ResidualHistoryHeader", "quorva", 0, [] { return StartEngineHere(); }},
    {"ResidualHistoryRow", "quorva", 0, SolveOnce},
    {"MonitorSeries", "timeo", 0, [] { return Call(WriteMonitorLine); }},
    {"SedimentTimeRecords", "bootime", 0, [] { return Call(AppendTimingRecord); }},
    {"FreeSurfaceTrace", "boogie-t", 0, TraceOnce},
    {"CohesiveBedWarnings", "test", 0, [] { return Call(NegativeCohesiveConcentration); }},
};

INSTANTIATE_TEST_SUITE_P(Logs, SideLog, ::testing::ValuesIn(kFullDisks), EngineCaseName());

// A log that cannot be opened at all (a directory of its name) where the
// run used to go on without it.
class SideLogUnopened : public SideLog {};

TEST_P(SideLogUnopened, EndsTheRunNamingTheLog) {
    const SideLogCase& c = GetParam();
    std::filesystem::remove(c.file);
    ASSERT_TRUE(std::filesystem::create_directory(c.file));
    const EngineCall call = c.write();
    ASSERT_TRUE(call.ended) << call.log;
    EXPECT_EQ(call.status, -3);
    EXPECT_EQ(std::string(StatusText), std::string("cannot open file '") + c.file + "' ");
    EXPECT_NE(call.log.find(std::string("Error, cannot open file '") + c.file + "'\n"), std::string::npos) << call.log;
}

const SideLogCase kUnopened[] = {
    {"ResidualHistoryRow", "quorva", 0, SolveOnce},
    // Ended -3 with the last words of the log before it as the reason.
    {"MonitorSeries", "timeo", 0, [] { return Call(WriteMonitorLine); }},
    {"MonitorSeriesStart", "timeo", 0, SolveMonitored},
    {"FreeSurfaceTrace", "boogie-t", 0, TraceOnce},
    // Was taken for a survey without points: the roughness was skipped.
    {"BedLogOfTheRoughness", "boogie.bed", 0, [] { return CallEngine(ComputeBedRoughness); }},
};

INSTANTIATE_TEST_SUITE_P(Logs, SideLogUnopened, ::testing::ValuesIn(kUnopened), EngineCaseName());

}  // namespace
