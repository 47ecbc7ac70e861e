// The bed-point file: E lines of x, y and z, S lines of four values that
// carry nothing for the engine, notes between them, Z or the end of the
// file to finish; its points (input/geodata_points.h) held for letter V.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/array_allocation.h"
#include "base/fatal.h"
#include "base/log.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/text_input.h"
#include "grid/geodata.h"
#include "grid/grid_services.h"
#include "input/geodata_points.h"
#include "state/globals.h"

Array1<double> GeodataX{ArrayBase::kGlobal};
Array1<double> GeodataY{ArrayBase::kGlobal};
Array1<double> GeodataZ{ArrayBase::kGlobal};

std::string GeodataFileName() {
    if (MpiPart == 0) return "geodata";
    char name[64];
    std::snprintf(name, sizeof name, "geodata.mpi%d", MpiPart);
    return name;
}

namespace {

// Entries the point arrays hold beyond the points counted.
constexpr long kGeodataSpare = 5002;

using LogFile = std::unique_ptr<FILE, int (*)(FILE*)>;

[[noreturn]] void FailOutOfMemory(FILE* log, long points, const std::string& name) {
    std::fprintf(log, "Could not allocate memory for %ld points\n", points);
    SetStatusText("Could not allocate memory for geodata ");
    FailWithLog(-3, "Error, could not allocate memory for the %ld bed points of file %s\n", points, name.c_str());
}

}  // namespace

double ReadGeodataFile() {
    LogFile log(OpenPlainOutput(kGeodataLogName, false), std::fclose);
    if (!log) return kGeodataLogUnavailable;
    const std::string name = GeodataFileName();

    // One pass over the file: reading the numbers is what costs.
    std::vector<std::array<double, 3>> read;
    {
        InputFile in(name.c_str());
        if (!in) {
            std::fprintf(log.get(), "Could not open file geodata\n");
            CloseSideLog(log.release(), kGeodataLogName);
            return kGeodataMissing;
        }
        try {
            ReadGeodataPoints(in.get(), name, [&](const double* v) { read.push_back({v[0], v[1], v[2]}); });
        } catch (const std::bad_alloc&) {
            FailOutOfMemory(log.get(), static_cast<long>(read.size()), name);
        }
    }
    const long count = static_cast<long>(read.size());
    std::fprintf(log.get(), "Number of points in geodata file: %d\n", static_cast<int>(count));

    // A second read of the points of another run in this process may need more room.
    const size_t size = static_cast<size_t>(count + kGeodataSpare);
    for (Array1<double>* a : {&GeodataX, &GeodataY, &GeodataZ}) {
        if (a->exists() && a->size() < size) a->release();
    }
    ArrayAllocation allocation;
    if (!allocation.makeAll({&GeodataX, &GeodataY, &GeodataZ}, size)) FailOutOfMemory(log.get(), count, name);

    for (long k = 0; k < count; ++k) {
        const std::array<double, 3>& v = read[static_cast<size_t>(k)];
        GeodataX[k] = v[0];
        GeodataY[k] = v[1];
        GeodataZ[k] = v[2];
    }
    NoGeodataPoints = static_cast<int>(count);
    std::fprintf(log.get(), "Number of points read from geodata file: %ld\n", count);
    CloseSideLog(log.release(), kGeodataLogName);
    return 0.0;
}
