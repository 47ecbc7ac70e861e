// What a file's description says of itself, so that no reader changes it
// after building it: how a refusal is worded and ends the run, the counts a
// record takes from the run, what each value of `timei` is to its reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/described_file.h"
#include "base/fatal.h"
#include "input/file_descriptions.h"
#include "state/globals.h"
#include "state/grid_data.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

// Every value a `timei` line may hold is stored by what its description
// says it is: a value without a role would be read and dropped.
TEST(TimeiDescription, EveryValueHasItsRole) {
    InProjectDir here;
    const FileDescription d = DescribeTimei();
    int fields = 0;
    for (const RecordSpec& r : d.records) {
        for (const FieldSpec& f : r.fields) {
            EXPECT_NE(static_cast<TimeiRole>(f.role), TimeiRole::Unknown) << r.name << ", " << f.name;
            ++fields;
        }
    }
    EXPECT_GT(fields, 40);
}

// A damaged restart file read through its description alone is refused in
// the words and with the status its reader has always used.
TEST(RestartDescriptions, RefuseInTheirOwnWords) {
    struct Case {
        const char* name;
        std::function<FileDescription()> describe;
        std::string text;
        int status;
        std::string words;
    };
    const Case cases[] = {
        {"result", [] { return DescribeResult("result.x"); }, "title 0.0 seconds\nResults, iter = 3\nU 1 x 1 1 1 1\n",
         kRestartRefusedStatus, "Error: no restart from 'result.x': line 3: "},
        {"bedres", [] { return DescribeBedres("bedres.x"); }, "Results from RIVAX 2.0, iter = 3\nK 5 5 x 0 0 1 0\n", -3,
         "Error in reading bedres file 'bedres.x' at line 2: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InProjectDir here;
        WriteHere("damaged", c.text);
        const EngineCall call = CallEngine([&c] {
            const FileDescription d = c.describe();
            InputFile in("damaged");
            ReadDescribedFile(d, in.get());
            return 0;
        });
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, c.status);
        EXPECT_NE(call.log.find(c.words), std::string::npos) << call.log;
    }
}

// The node lines of `bedres` are those of the grid when the description is
// built: the restart that reads the file builds its grid anew on the way.
TEST(RestartDescriptions, BedresNodeLinesAreThoseOfTheGridItWasBuiltFor) {
    InProjectDir here;
    WriteHere("control", "G 1 6 5 3 1\nF 65 2000 4000 4000 50 50\n");
    ASSERT_FALSE(StartEngineHere().ended);
    NoBlocks = 1;
    BlockTable[1].iFirst = 2;
    BlockTable[1].iLast = 5;
    BlockTable[1].jFirst = 2;
    BlockTable[1].jLast = 4;
    const FileDescription d = DescribeBedres();
    const RecordSpec& node = BedresRecord(d, BedresLine::Node);
    ASSERT_TRUE(node.inTurn);
    EXPECT_EQ(node.inTurn(), 5 * 4);
    BlockTable[1].iLast = 3;
    EXPECT_EQ(node.inTurn(), 5 * 4);
    EXPECT_EQ(BedresNodeLines(), 3 * 4);
}

}  // namespace
