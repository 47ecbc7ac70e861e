// A run that runs out of memory before it has read `control`: the log of
// the good run before it must not stay behind as if the failed run had
// converged, and the run says why it failed. The memory is limited as `ulimit -v` limits it (the
// address space), which the sanitizers' own reservations cannot live with:
// the test runs in the release build.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace {

ChannelSpec SmallChannel() {
    ChannelSpec spec;
    spec.width = 1.5;
    spec.depth = 0.5;
    spec.discharge = 0.2;
    spec.letters = "UW";
    spec.extraControl = "K 1 3000\nK 4 2 2 2 10 3 3\nK 3 0.8 0.8 0.8 0.3 0.7 0.7\n";
    return spec;
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

const char kOutOfMemory[] = "Error: out of memory: the engine could not get the memory it needs to go on";

TEST(OutOfMemoryRun, FailsWithItsReasonAndLeavesNoConvergedLog) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers cannot start in a limited address space: run it in the release build";
#endif
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), SmallChannel()));
    const EngineRun good = dir.run();
    ASSERT_EQ(good.status, 1) << good.out;
    ASSERT_TRUE(HasLine(good.boogie, "Solution converged"));

    // 40 MB: the engine's start-up arrays do not fit, before `control` is read.
    const EngineRun starved = dir.run({"ulimit -v 40000;"});
    EXPECT_EQ(starved.status, -3) << starved.out;
    EXPECT_FALSE(HasLine(starved.boogie, "Solution converged")) << JoinLines(starved.boogie);
    EXPECT_TRUE(HasLine(starved.boogie, kOutOfMemory)) << JoinLines(starved.boogie);
    EXPECT_EQ(LastLine(starved.out), std::string(kOutOfMemory) + " (exit status -3; see 'boogie')") << starved.out;
}

}  // namespace
