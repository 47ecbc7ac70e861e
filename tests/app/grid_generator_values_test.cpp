// A value of F 64 that names no grid generator is refused before the run
// starts, naming F 64; every value that names one is taken.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/project_dir.h"

namespace {

std::string ExampleFile(const std::string& name) { return ReadWholeFile(std::string(RIVAX_EXAMPLES) + "/channel/" + name); }

// The example channel generated afresh (Y) under F 64 `value`, and stopped.
EngineRun RunUnder(const ProjectDir& dir, int value) {
    std::string control = ExampleFile("control");
    const size_t at = control.find("F 2 UW\n");
    EXPECT_NE(at, std::string::npos);
    control.replace(at, 7, "F 2 UYX\n");
    dir.write("control", control + "F 64 " + std::to_string(value) + "\n");
    dir.write("unstruc", ExampleFile("unstruc"));
    return dir.run();
}

TEST(GridGeneratorValues, ValuesWithoutAGeneratorAreRefusedNamingF64) {
    for (int value : {16, 34, 39, 40, 41, 42, 44, 45, 99}) {
        SCOPED_TRACE(value);
        ProjectDir dir;
        const EngineRun r = RunUnder(dir, value);
        const std::string log = dir.read("boogie");
        EXPECT_EQ(r.status, kRefused) << log;
        EXPECT_NE(log.find("Error for F 64 in control\nF 64 " + std::to_string(value) +
                           " names no grid generator: a grid generated under it would hold no cell\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Generating grid"), std::string::npos) << log;
    }
}

TEST(GridGeneratorValues, ValuesOfAGeneratorBuildCells) {
    for (int value : {0, 11, 30, 33, 38, 100}) {
        SCOPED_TRACE(value);
        ProjectDir dir;
        const EngineRun r = RunUnder(dir, value);
        EXPECT_NE(r.status, kRefused) << dir.read("boogie");
        EXPECT_EQ(dir.read("boogie").find("Error for F 64"), std::string::npos);
    }
}

}  // namespace
