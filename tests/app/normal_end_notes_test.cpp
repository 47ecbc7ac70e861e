// A data set the run reads but cannot use is a note, not an error: the run
// goes on and ends normally, and its `boogie` holds a warning and no line
// that begins "Error" (which ProjectDir::run checks of every normal end).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/project_dir.h"
#include "tests/support/small_channel.h"
#include "tools/channel_project.h"

namespace {

struct NoteCase {
    const char* name;
    std::string control;  // added to the channel's
    std::string warning;  // a whole line of `boogie`
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

class NormalEndNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NormalEndNote, WarnsAndEndsNormally) {
    const NoteCase& c = GetParam();
    ProjectDir dir;
    ChannelSpec spec = SmallChannel(c.control);
    spec.letters = std::string(1, 'U');
    ASSERT_TRUE(WriteChannelProject(dir.path(), spec));
    const EngineRun r = dir.run();
    EXPECT_EQ(r.status, 1) << JoinLines(r.boogie);
    EXPECT_TRUE(HasLine(r.boogie, c.warning)) << JoinLines(r.boogie);
}

const NoteCase kNotes[] = {
    {"F260WithoutSedimentMode", "F 260 5\n", "Warning: the F 260 data set in the control file will only work"},
    {"G50SwitchOutsideItsRange", "G 50 3 0 0 0 0 0 0 0 0 0\n",
     "Warning for G 50 data set in control file: a switch missing or outside 0 to 2 is kept as it stands"},
};

INSTANTIATE_TEST_SUITE_P(Rows, NormalEndNote, ::testing::ValuesIn(kNotes),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
