// The shipped example as a new user first runs it: it converges, and its log
// holds nothing that reads as a problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/project_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ShippedChannelExample, ConvergesWithoutAWarning) {
    ProjectDir dir;
    for (const auto& entry : fs::directory_iterator(fs::path(RIVAX_EXAMPLES) / "channel")) {
        fs::copy_file(entry.path(), fs::path(dir.path()) / entry.path().filename());
    }
    ASSERT_EQ(dir.runInProcess(), 1) << dir.read("boogie");
    const std::string log = dir.read("boogie");
    EXPECT_NE(log.find("\nSolution converged\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
}

}  // namespace
