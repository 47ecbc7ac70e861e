// Output files appear whole or not at all; numbered names.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/output_file.h"
#include "base/status.h"
#include "tests/output/results_case.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputFile, ATargetChangesOnlyWhenTheNewFileIsComplete) {
    InProjectDir here;
    WriteHere("result", "old");
    {
        OutputFile out("result");
        ASSERT_TRUE(out);
        std::fputs("new", out.get());
        EXPECT_EQ(ReadHere("result"), "old");  // a run that dies here keeps the old file
    }
    EXPECT_EQ(ReadHere("result"), "old");
    {
        OutputFile out("result");
        std::fputs("new", out.get());
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(ReadHere("result"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(OutputFile, NumberedNames) {
    InProjectDir here;
    EXPECT_EQ(NumberedName("result.", 3, 4, ""), "result.0003");
    EXPECT_EQ(NumberedName("tec2_", 12, 5, ".dat"), "tec2_00012.dat");
    EXPECT_EQ(NumberedName("unstruc.", 12, 0, ""), "unstruc.12");
    WriteHere("pav2_0.vtk", "");
    WriteHere("pav2_1.vtk", "");
    EXPECT_EQ(FirstFreeNumberedName("pav2_", 0, ".vtk", 5), "pav2_2.vtk");
    EXPECT_EQ(FirstFreeNumberedName("pav2_", 0, ".vtk", 1), "");
}

// Outputs written in place never write through another name of the file:
// `name` is made into what `shape` says, with "old" in the file it leads to
// (kept as "elsewhere"), then opened and "new" written.
enum class Shape { Regular, SymbolicLink, HardLink, NamedPipe };

struct InPlaceCase {
    std::string name;
    Shape shape;
    bool replaceLinks;  // OpenPlainOutput; otherwise OpenRegularNoFollow
    bool append;
    int refusedWith;        // errno when refused, 0 when opened
    std::string afterwards;  // what `name` holds at the end
};

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class InPlaceOutput : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceOutput, NeverWritesThroughAnotherName) {
    const InPlaceCase& c = GetParam();
    InProjectDir here;
    WriteHere("elsewhere", "old");
    switch (c.shape) {
        case Shape::Regular: fs::rename("elsewhere", "log"); break;
        case Shape::SymbolicLink: fs::create_symlink("elsewhere", "log"); break;
        case Shape::HardLink: fs::create_hard_link("elsewhere", "log"); break;
        case Shape::NamedPipe: ASSERT_EQ(mkfifo("log", 0644), 0); break;
    }
    errno = 0;
    FILE* fp = c.replaceLinks ? OpenPlainOutput("log", c.append) : OpenRegularNoFollow("log", c.append);
    if (c.refusedWith != 0) {
        EXPECT_EQ(fp, nullptr);
        EXPECT_EQ(errno, c.refusedWith);
    } else {
        ASSERT_NE(fp, nullptr);
        std::fputs("new", fp);
        EXPECT_EQ(std::fclose(fp), 0);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("log")));
    }
    if (c.shape != Shape::Regular) {
        EXPECT_EQ(ReadHere("elsewhere"), "old");
    }
    if (c.shape != Shape::NamedPipe) {
        EXPECT_EQ(ReadHere("log"), c.afterwards);
    }
}

const InPlaceCase kInPlaceCases[] = {
    {"RegularFileStartsAfresh", Shape::Regular, false, false, 0, "new"},
    {"RegularFileGrows", Shape::Regular, false, true, 0, "oldnew"},
    {"SymbolicLinkRefused", Shape::SymbolicLink, false, true, ELOOP, "old"},
    {"HardLinkRefusedWhole", Shape::HardLink, false, false, EMLINK, "old"},
    {"HardLinkRefusedForAppending", Shape::HardLink, false, true, EMLINK, "old"},
    // Without a reader the non-blocking open fails at once.
    {"NamedPipeRefusedWithoutWaiting", Shape::NamedPipe, true, true, ENXIO, ""},
    {"SymbolicLinkReplaced", Shape::SymbolicLink, true, true, 0, "new"},
    {"HardLinkReplaced", Shape::HardLink, true, true, 0, "new"},
    {"HardLinkReplacedAfresh", Shape::HardLink, true, false, 0, "new"},
};

INSTANTIATE_TEST_SUITE_P(Rows, InPlaceOutput, ::testing::ValuesIn(kInPlaceCases),
                         [](const ::testing::TestParamInfo<InPlaceCase>& i) { return i.param.name; });

// A file replaced by a new output keeps its permission bits, its set-ID and
// sticky bits with them; one that its user may not write is not replaced.
// Root may write a read-only file (its open for writing would succeed), so a
// 0444 file is replaced for root only.
struct ModeCase {
    std::string name;
    mode_t mode;  // of the existing file; 0 for none
    mode_t after;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// What is wrong after `result`, made as the row says, is replaced by its
// user; empty when nothing is.
std::string ReplaceFault(const ModeCase& c) {
    std::remove("result");
    const mode_t umaskBefore = umask(022);
    if (c.mode != 0) {
        WriteHere("result", "old");
        if (chmod("result", c.mode) != 0) return "cannot make the file\n";
    }
    const bool replaced = c.mode != 0444 || geteuid() == 0;
    std::string fault;
    if (WriteOutputFile("result", [](FILE* fp) { std::fputs("new", fp); }) != replaced) fault += "written: wrong\n";
    umask(umaskBefore);
    if (ReadHere("result") != (replaced ? "new" : "old")) fault += "contents: " + ReadHere("result") + "\n";
    struct stat st;
    if (stat("result", &st) != 0) return fault + "no result\n";
    if ((st.st_mode & 07777) != c.after) {
        char bits[64];
        std::snprintf(bits, sizeof bits, "mode %04o, not %04o\n", st.st_mode & 07777, c.after);
        fault += bits;
    }
    return fault;
}

class ReplacedMode : public ::testing::TestWithParam<ModeCase> {};

// Tried as the test's user and, where that is root (who keeps set-ID bits
// through a write), as a user who is not.
TEST_P(ReplacedMode, BitsKeptAndUnwritableFileRefused) {
    const ModeCase& c = GetParam();
    InProjectDir here;
    EXPECT_EQ(ReplaceFault(c), "");
    if (geteuid() != 0) return;
    EXPECT_EXIT(
        {
            if (chown(".", 65534, 65534) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                setuid(65534) != 0) {
                std::_Exit(3);
            }
            const std::string fault = ReplaceFault(c);
            std::fputs(fault.c_str(), stderr);
            std::_Exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

const ModeCase kModeCases[] = {
    {"NewFileFollowsTheUmask", 0, 0644},
    {"PrivateFileStaysPrivate", 0600, 0600},
    {"GroupReadable", 0640, 0640},
    {"ReadOnlyFile", 0444, 0444},
    {"SetGroupId", 02755, 02755},
    {"SetUserIdAndSticky", 05744, 05744},
};

INSTANTIATE_TEST_SUITE_P(Rows, ReplacedMode, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return i.param.name; });

// Root replacing a user's file gives the new one to the user: the bits alone
// would lock its user out of a 0600 file.
TEST(ReplacedOwner, RootGivesTheNewFileToTheOldOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    InProjectDir here;
    WriteHere("result", "old");
    ASSERT_EQ(chown("result", 65534, 65534), 0);
    ASSERT_EQ(chmod("result", 0600), 0);
    EXPECT_TRUE(WriteOutputFile("result", [](FILE* fp) { std::fputs("new", fp); }));
    struct stat st;
    ASSERT_EQ(stat("result", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

class UnwritableResult : public ResultsCase {
protected:
    // What is wrong after a result is written over a 0444 `result` of the
    // user: empty when the run ended with -3 naming it and left it whole.
    static std::string Fault() {
        EngineCall call = Call([] { WriteResultFile(1); });
        std::string fault;
        if (!call.ended || call.status != -3) fault += "the run went on or ended with " + std::to_string(call.status) + "\n";
        if (std::string(StatusText) != "cannot open file 'result' ") fault += "status text: " + std::string(StatusText) + "\n";
        if (ReadHere("result") != "old") fault += "result was replaced\n";
        return fault;
    }
};

// Checked as a user that is not root in either case: root drops to nobody
// (in a child process) so that the refusal is tried on every machine.
TEST_F(UnwritableResult, IsNotReplacedAndEndsTheRun) {
    Start();
    WriteHere("result", "old");
    ASSERT_EQ(chmod("result", 0444), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(Fault(), "");
        return;
    }
    EXPECT_EXIT(
        {
            for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
                if (lchown(e.path().c_str(), 65534, 65534) != 0) std::_Exit(2);
            }
            if (chown(".", 65534, 65534) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                setuid(65534) != 0) {
                std::_Exit(3);
            }
            const std::string fault = Fault();
            std::fputs(fault.c_str(), stderr);
            std::_Exit(fault.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(ReadHere("result") == "old") << "result was replaced";
}

}  // namespace
