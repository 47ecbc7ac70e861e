// Output files appear whole or not at all; numbered names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/output_file.h"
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

}  // namespace
