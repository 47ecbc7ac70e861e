// The channel of the grid tests, read inside the test process, ready for a
// call of WaterSolve.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/flow_drivers.h"
#include "grid/grid_services.h"
#include "state/globals.h"
#include "tests/grid/unstruc_case.h"
#include "tests/support/project_dir.h"
#include "tests/support/text_words.h"

// The runtime's thread count when the test process started: a run without
// F 206 leaves the runtime at one thread, which would cap the F 206 of every
// later run read in the same process.
inline const int kProcessThreads = omp_get_max_threads();

// The channel of the grid tests, read from its grid file, ready for a call.
class WaterSolveCase : public UnstrucCase {
protected:
    ~WaterSolveCase() override { omp_set_num_threads(kProcessThreads); }

    void Start(const std::string& extraControl) {
        omp_set_num_threads(kProcessThreads);
        ChannelSpec spec = GridTestChannel(3);
        spec.letters = "UW";
        spec.extraControl = extraControl;
        const ChannelProject p = MakeChannelProject(spec);
        WriteHere("koordina", p.koordina);
        StartAndRead(p.control, p.unstruc);
        // What the run start values give the residuals, until a call of
        // their own sets them.
        for (int eq = 1; eq <= 6; ++eq) ResidualScale[eq] = 1.0;
        SetActiveCellRange();
    }

    EngineCall Solve() {
        return CallEngine([] { return WaterSolve(); });
    }

    static bool Finite(const Array1<double>& a) {
        for (int c = FirstCell; c <= LastCell; ++c) {
            if (!std::isfinite(a[c])) return false;
        }
        return true;
    }
};

// An end-to-end W run of the channel in `dir` with `extraControl` and the
// other files given (name, text).
inline EngineRun RunChannelWater(const ProjectDir& dir, const std::string& extraControl,
                                 const std::vector<std::pair<std::string, std::string>>& files = {}) {
    ChannelSpec spec = GridTestChannel(3);
    spec.letters = "UW";
    spec.extraControl += extraControl;
    EXPECT_TRUE(WriteChannelProject(dir.path(), spec));
    for (const auto& [name, text] : files) dir.write(name, text);
    return dir.run();
}

// One value of every cell of `result`: word `word` of its C lines ("C", the
// cell, then u, v, w, k, epsilon and p from word 2 on).
inline std::vector<double> ResultCellValues(const ProjectDir& dir, size_t word) {
    std::vector<double> values;
    std::istringstream in(dir.read("result"));
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = Words(line);
        if (w.size() == 8 && w[0] == "C") values.push_back(std::stod(w[word]));
    }
    return values;
}
