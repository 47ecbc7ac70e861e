// Writers of configuration files in the syntax of `control`: `control.new`,
// the part of this run's configuration a user may copy back after a failed
// grid generation, and a minimal `control` for a structured grid.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/fatal.h"
#include "base/log.h"
#include "base/output_file.h"
#include "input/input_services.h"
#include "state/globals.h"

namespace {

// A real as the reader takes it back: six decimals where they hold the whole
// value (the familiar form), else the fewest significant digits that do
// (1e-07 where six decimals would write 0.000000, 50.1234567).
std::string R(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%f", v);
    if (std::strtod(text, nullptr) == v) return text;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// Reals inside their window count as the default and are left out.
bool Outside(double v, double low, double high) { return v < low || v > high; }

std::string TitleText() { return std::string(Title + 1, strnlen(Title + 1, kTitleSize - 1)); }

// Stored free-text bytes as they were read, so the reader stores them again
// in the same places. A slot that no data set filled is written as a blank:
// it runs nothing either way and keeps the file plain text.
void WriteStoredBytes(FILE* fp, const char* bytes, int count) {
    for (int k = 0; k < count; ++k) std::fputc(bytes[k] != '\0' ? bytes[k] : ' ', fp);
}

// The whole file is written before it replaces an older one, so a failed
// write leaves no half-written configuration behind.
void WriteConfigurationFile(const char* name, const std::function<void(FILE*)>& body) {
    OutputFile out(name);
    if (out) {
        body(out.get());
        if (out.commit()) return;
        LogAppend("Error, cannot write file '%s'\n", name);
    } else {
        LogAppend("Error, cannot open file '%s'\n", name);
    }
    SetStatusText("cannot open file '%s' ", name);
    EndRun(-4);
}

void WriteFDataSets(FILE* fp) {
    if (DebugOption == 'C' || DebugOption == 'D') std::fprintf(fp, "F 1 %c\n", DebugOption);
    // RunChoice[0] holds the byte that followed the number when it was read,
    // normally the blank, so nothing goes between the number and the bytes.
    std::fputs("F 2", fp);
    WriteStoredBytes(fp, RunChoice, kRunChoiceSize);
    std::fputs("        run choice\n", fp);
    if (Outside(F4Value1, 0.499, 0.501) || NoSedIterations != 500 || Outside(F4Value3, 0.0099, 0.0101)) {
        std::fprintf(fp, "F 4 %s %d %s    morphology data\n", R(F4Value1).c_str(), NoSedIterations,
                     R(F4Value3).c_str());
    }
    if (Outside(VanRijnCoef, 0.0149, 0.0151) || Outside(VanRijnExpT, 1.49, 1.51) || Outside(VanRijnExpD, 0.29, 0.31)) {
        std::fprintf(fp, "F 6 %s %s %s\n", R(VanRijnCoef).c_str(), R(VanRijnExpT).c_str(), R(VanRijnExpD).c_str());
    }
    std::fputs("F 7", fp);
    WriteStoredBytes(fp, RunOptions + 1, 8);
    std::fputs("   run options\n", fp);
    if (Outside(F8Value, 0.09, 0.11)) std::fprintf(fp, "F 8 %s\n", R(F8Value).c_str());
    if (Outside(F9Value, 0.99, 1.01)) std::fprintf(fp, "F 9 %s\n", R(F9Value).c_str());
    if (SedFormula != 'R') std::fprintf(fp, "F 10 %c   sediment formula\n", SedFormula);
    if (Outside(SedRelativeDensity, 2.64, 2.66) || Outside(CriticalShields, 0.046, 0.048)) {
        std::fprintf(fp, "F 11 %s %s\n", R(SedRelativeDensity).c_str(), R(CriticalShields).c_str());
    }
    if (Outside(F12Value, 0.99, 1.01)) std::fprintf(fp, "F 12 %s\n", R(F12Value).c_str());
    std::fprintf(fp, "F 16 %s   roughness in meters\n", R(WallRoughness).c_str());
    if (TimeStep > 1e-10) std::fprintf(fp, "F 17 %s time step in seconds\n", R(TimeStep).c_str());
    if (Outside(RhieChowRelax, 0.99, 1.01)) std::fprintf(fp, "F 21 %s rhiechow relaxation\n", R(RhieChowRelax).c_str());
    if (F23Value1 > 0) {
        std::fprintf(fp, "F 23 %s %s accellerated deposition\n", R(F23Value1).c_str(), R(F23Value2).c_str());
    }
    if (F7PGOption == 1) {
        std::fprintf(fp, "F 25 %s %s %s %s %d\n", R(F25Value1).c_str(), R(F25Value2).c_str(), R(F25Value3).c_str(),
                     R(F25Value4).c_str(), F25Int5);
    }
    if (Outside(BedSolidFraction, 0.499, 0.501)) std::fprintf(fp, "F 26 %s\n", R(BedSolidFraction).c_str());
    if (F27Int == 1) std::fputs("F 27 1\n", fp);
    if (std::none_of(F30Values, F30Values + 6, [](int v) { return v == 0; })) {
        std::fprintf(fp, "F 30 %d %d %d %d %d %d\n", F30Values[0], F30Values[1], F30Values[2], F30Values[3],
                     F30Values[4], F30Values[5]);
    }
    if (TimeStep > 1e-20) std::fprintf(fp, "F 33 %s %d\n", R(TimeStep).c_str(), NoIterPerStep);
    if (FreeSurfaceOption != 0) std::fprintf(fp, "F 36 %d free surface option\n", FreeSurfaceOption);
    if (FlagTSC != 0) std::fprintf(fp, "F 37 %d transient sediment computation\n", FlagTSC);
}

void WriteVerticalDistribution(FILE* fp) {
    std::fputs("G 3", fp);
    for (int k = 1; k <= std::min(NoGridLinesZ, kZdistribSize - 1); ++k) {
        std::fprintf(fp, " %s", R(zdistrib[k]).c_str());
    }
}

// A distribution the reader takes: levels that rise or stay level from the
// first grid line. Without a G 3 the lines above the eleventh of the default
// are zeros, which no G 3 may give; the reader's default is then written by
// leaving the data set out.
bool VerticalDistributionReadsBack() {
    if (NoGridLinesZ >= kZdistribSize - 2) return false;
    for (int k = 1; k <= NoGridLinesZ; ++k) {
        if (zdistrib[k - 1] > zdistrib[k]) return false;
    }
    return true;
}

// G 6 carries five values; a reference cell of 0 does not make the others
// defaults.
bool ReferenceValuesGiven() {
    return ReferenceCell > 0 || ReferenceCell2 != 0 || ReferenceCellGroup != 0 || SurfaceRelaxation != 0.1 ||
           SurfaceUpdateResidual != 0.01;
}

void WriteGDataSets(FILE* fp) {
    std::fprintf(fp, "G 1 %d %d %d %d    grid and array sizes\n", NoGridLinesX, NoGridLinesY, NoGridLinesZ, NoSizes);
    if (VerticalDistributionReadsBack()) {
        WriteVerticalDistribution(fp);
        std::fputs("  vertical grid distribution\n", fp);
    }
    if (ReferenceValuesGiven()) {
        std::fprintf(fp, "G 6 %d %d %d %s %s free surface parameters\n", ReferenceCell, ReferenceCell2,
                     ReferenceCellGroup, R(SurfaceRelaxation).c_str(), R(SurfaceUpdateResidual).c_str());
    }
    for (int g = 1; g <= std::min(NoG7Records, kG7Capacity); ++g) {
        const G7Record& r = G7Records[g];
        std::fprintf(fp, "G 7 %d %d %d %d %d %d %d %d %s %s %s %s\n", r.ivalue[0], r.ivalue[1], r.ivalue[2],
                     r.ivalue[3], r.ivalue[4], r.ivalue[5], r.ivalue[6], r.ivalue[7], R(r.rvalue[0]).c_str(),
                     R(r.rvalue[1]).c_str(), R(r.rvalue[2]).c_str(), R(r.rvalue[3]).c_str());
    }
    for (int g = 1; g <= std::min(NoInitialValueSets, kG18Capacity); ++g) {
        const double* v = InitialValueSets[g];
        std::fprintf(fp, "G 18 %s %s %s %s %s %s\n", R(v[1]).c_str(), R(v[2]).c_str(), R(v[3]).c_str(), R(v[4]).c_str(),
                     R(v[5]).c_str(), R(v[6]).c_str());
    }
    for (int g = 1; g <= std::min(NoG12Records, kG12Capacity); ++g) {
        std::fprintf(fp, "G 12 %d", G12Records[g].group);
        for (int s = 1; s <= std::min(NoSizes, kMaxSizes); ++s) {
            std::fprintf(fp, " %s", R(G12Records[g].concentration[s]).c_str());
        }
        std::fputc('\n', fp);
    }
    for (int g = 1; g <= std::min(NoG13Regions, kG13Capacity); ++g) {
        const G13Region& r = G13Regions[g];
        std::fprintf(fp, "G 13 %d %d %d %d %d %d %d\n", r.kind, r.iFirst, r.iLast, r.jFirst, r.jLast, r.kFirst,
                     r.kLast);
    }
}

void WriteSizes(FILE* fp) {
    const int sizes = std::min(NoSizes, kMaxSizes);
    for (int s = 1; s <= sizes; ++s) {
        if (Diameter[s] > 1e-9) std::fprintf(fp, "S %d %s %s\n", s, R(Diameter[s]).c_str(), R(FallVelocity[s]).c_str());
    }
    for (int s = 1; s <= sizes; ++s) {
        if (Diameter[s] > 1e-9) std::fprintf(fp, "I %d %s\n", s, R(IValues[s]).c_str());
    }
}

void WriteGridLineList(FILE* fp) {
    const int count = std::clamp(NoW2Values, 0, kW2Values - 1);
    std::fprintf(fp, "W 2 %d", count);
    for (int k = 1; k <= count; ++k) std::fprintf(fp, " %d", W2Values[k]);
    std::fputc('\n', fp);
}

void WriteWDataSets(FILE* fp) {
    std::fprintf(fp, "W 1 %s %s %s\n", R(StricklerCoefficient).c_str(), R(W1SecondValue).c_str(),
                 R(InitialWaterLevel).c_str());
    WriteGridLineList(fp);
    for (int w = 1; w <= std::min(MWallNo, kMaxMWalls); ++w) {
        const MWallRecord& r = MWall[w];
        std::fprintf(fp, "W 4 %d %d %d %d %d %d %d\n", r.dir, r.posneg, r.node, r.from1, r.to1, r.from2, r.to2);
    }
    for (int n = 1; n <= std::min(NoFixedPoints, kFixedPointSlots - 1); ++n) {
        std::fprintf(fp, "W 6 %d %d\n", FixedPointI[n], FixedPointJ[n]);
    }
    for (int n = 1; n <= std::min(NoAttractors, kMaxAttractors); ++n) {
        const AttractorRecord& a = Attractors[n];
        std::fprintf(fp, "W 7 %d %d %d %s %s\n", a.type, a.i, a.j, R(a.amplitude).c_str(), R(a.decay).c_str());
    }
}

void WriteKDataSets(FILE* fp) {
    std::fprintf(fp, "K 1 %d %d\n", iterGlobalMax, SurfaceUpdateInterval);
    std::fprintf(fp, "K 2 %d %d\n", K2Int1, SurfaceUpdateFlag);
    std::fputs("K 3 ", fp);
    for (int e = 1; e <= kKEquations; ++e) std::fprintf(fp, "%s ", R(RelaxationFactors[e]).c_str());
    std::fputc('\n', fp);
    const struct {
        const char* head;
        const int* table;
    } ints[] = {{"K 4 ", SolverSweeps}, {"K 5 ", SolverAcceleration}, {"K 6 ", ConvectionScheme}};
    for (const auto& k : ints) {
        std::fputs(k.head, fp);
        for (int e = 1; e <= kKEquations; ++e) std::fprintf(fp, "%d ", k.table[e]);
        std::fputc('\n', fp);
    }
}

// The title as the reader stores it again: the bytes after the letter, and
// no words behind it, which the reader would take into the title (it grew by
// them on every round trip). The blank that stands for the line end it was
// read with is left off; reading the line end puts it back.
void WriteTitleLine(FILE* fp) {
    std::string title = TitleText();
    while (!title.empty() && title.back() == ' ') title.pop_back();
    std::fprintf(fp, "T%s\n", title.c_str());
}

void WriteControlNewText(FILE* fp) {
    WriteTitleLine(fp);
    WriteFDataSets(fp);
    WriteGDataSets(fp);
    std::fprintf(fp, "P 2 %s %s %s %s %s\n", R(P2Value1).c_str(), R(P2Value2).c_str(), R(P2Value3).c_str(),
                 R(P2Value4).c_str(), R(P2Value5).c_str());
    std::fprintf(fp, "P 3 %d %d %d %d \n", P3Int1, PlanNumber, PlanCellLevel, P3Int4);
    WriteSizes(fp);
    WriteWDataSets(fp);
    WriteKDataSets(fp);
}

void WriteMinimalControlText(FILE* fp) {
    std::fprintf(fp, "T   %s                             title field \n", TitleText().c_str());
    std::fprintf(fp, "G 1 %d %d %d %d     grid and array sizes\n", NoGridLinesX, NoGridLinesY, NoGridLinesZ, NoSizes);
    WriteVerticalDistribution(fp);
    std::fputs("      vertical grid distribution\n", fp);
    std::fprintf(fp, "W 1 %s %s %s\n", R(StricklerCoefficient).c_str(), R(W1SecondValue).c_str(),
                 R(InitialWaterLevel).c_str());
    WriteGridLineList(fp);
    std::fputs("K 1 40000 60000\n", fp);
    std::fputs("K 2 0 1\n", fp);
}

}  // namespace

void WriteControlNew() { WriteConfigurationFile("control.new", WriteControlNewText); }

void WriteMinimalControl() {
    // An even distribution in per cent, and grid lines at both ends and the middle.
    const int nz = std::min(NoGridLinesZ, kZdistribSize - 1);
    for (int k = 1; k <= nz; ++k) zdistrib[k] = nz > 1 ? 100.0 * (k - 1) / (nz - 1) : 0.0;
    NoW2Values = 3;
    W2Values[1] = 1;
    W2Values[2] = NoGridLinesX / 2;
    W2Values[3] = NoGridLinesX;
    WriteConfigurationFile("control", WriteMinimalControlText);
}
