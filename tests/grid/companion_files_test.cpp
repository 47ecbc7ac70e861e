// The node and column files beside the grid file, on the channel: 4 by 3
// columns (i = 2..5, j = 2..4) of 3 cells.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/companion_files.h"
#include "output/output_services.h"
#include "tests/grid/unstruc_case.h"

namespace {

class CompanionFiles : public UnstrucCase {
protected:
    void SetUp() override { StartAndRead(Channel(3).control, Channel(3).unstruc); }

    // One koomin line for node (2, 2), moved by dx in x, at `level`.
    static void WriteKoomin(double dx, double level) {
        char line[160];
        std::snprintf(line, sizeof line, "2 2 %.6f %.6f %.6f\n", Gridx[2][2] + dx, Gridy[2][2], level);
        WriteHere("koomin", line);
    }
    // The file read, and its levels compared with the bed as the first
    // letter after the grid's does.
    static EngineCall ReadKoomin() {
        return CallEngine([] {
            const int result = ReadKoominFile();
            SettleFixedBed();
            return result;
        });
    }
};

// `koordina` ends at the first line that is not a node line. Anything after
// it is named in `boogie`, and a file whose node lines go on after it is
// refused: a byte-order mark would otherwise leave every node unread. It
// gives every node of the blocks (i = 1..5, j = 1..4): one cut short, empty
// or blank is refused, naming what it lacks.
TEST_F(CompanionFiles, KoordinaThatStopsBeforeItsEndIsNamedAndRefusedWhenNodesFollow) {
    auto nodes = [](const std::string& third) {
        std::string text;
        int n = 0;
        for (int i = 1; i <= 5; ++i) {
            for (int j = 1; j <= 4; ++j) {
                char line[160];
                std::snprintf(line, sizeof line, "%d %d %.6f %.6f 9.5 11.0\n", i, j, Gridx[i][j], Gridy[i][j]);
                text += ++n == 3 && !third.empty() ? third : line;
            }
        }
        return text;
    };
    const std::string plain = nodes("");
    std::string beyondTheLimit;  // 160 lines: 5 NX NY is 150 for G 1 6 5
    for (int k = 0; k < 8; ++k) beyondTheLimit += plain;
    // The first 12 node lines, up to node (3,4).
    std::string cut;
    for (size_t at = 0, n = 0; n < 12; ++n) {
        const size_t end = plain.find('\n', at) + 1;
        cut += plain.substr(at, end - at);
        at = end;
    }
    const std::string lacks = "Error reading the 'koordina' file: it gives ";
    const struct {
        const char* row;
        std::string text;
        int status;  // 0: read
        std::vector<std::string> log;
    } rows[] = {
        // An editor's mark before the first node is passed over.
        {"a byte-order mark", "\xEF\xBB\xBF" + plain, 0, {}},
        {"a byte 0xFF on line 3", nodes("1 3 \xFF" "1.0 1.0 9.5 11.0\n"), -6,
         {"Error reading the 'koordina' file at line 3: byte 5 of the line (\\xFF) is not text\n"}},
        {"a closing word", plain + "end of the nodes\n", 0,
         {"Warning: the reading of 'koordina' stopped at line 21, before the end of the file: 'end of the nodes'\n"}},
        {"blank lines at the end", plain + "\n\n", 0, {}},
        {"no line end at the end", plain.substr(0, plain.size() - 1), 0, {}},
        {"cut at a line end", cut, -6,
         {lacks + "12 of the 20 nodes of the grid's blocks and lacks the other 8, from node (4,1) on"}},
        {"cut in a line", plain.substr(0, plain.size() / 2), -6, {lacks + "10 of the 20 nodes"}},
        {"empty", "", -6, {lacks + "0 of the 20 nodes of the grid's blocks and lacks the other 20, from node (1,1) on"}},
        {"blank", " \n\n", -6, {lacks + "0 of the 20 nodes"}},
        {"more lines than are read", beyondTheLimit, 0,
         {"Warning: 'koordina' has more than the 150 node lines (5 NX NY) that are read; line 151 and those after "
          "it are not read\n"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        WriteHere("koordina", row.text);
        Gridz[2][4][1] = 0.0;
        // The log of this row alone: the rows share the run's `boogie`.
        const size_t before = ReadHere("boogie").size();
        const EngineCall read = CallEngine([] {
            ReadKoordinaFile();
            return 0;
        });
        EXPECT_EQ(read.ended, row.status != 0) << read.log;
        if (row.status != 0) {
            EXPECT_EQ(read.status, row.status);
        } else {
            EXPECT_DOUBLE_EQ(Gridz[2][4][1], 9.5);
        }
        size_t at = before;
        for (const std::string& text : row.log) {
            const size_t found = read.log.find(text, at);
            EXPECT_NE(found, std::string::npos) << "missing in order: " << text << "\n" << read.log;
            if (found != std::string::npos) at = found + text.size();
        }
        if (row.log.empty()) {
            EXPECT_EQ(read.log.find("stopped at line", before), std::string::npos) << read.log;
        }
    }
}

TEST_F(CompanionFiles, KoominPointsMustLieOnTheirNodes) {
    const double bed = Gridz[2][2][1];
    WriteKoomin(0.005, bed - 2.0);
    EngineCall near = ReadKoomin();
    ASSERT_FALSE(near.ended);
    EXPECT_EQ(near.result, 0);
    EXPECT_DOUBLE_EQ(GridLevels[3][2][2], bed - 2.0);

    WriteKoomin(0.02, bed - 2.0);
    EngineCall off = ReadKoomin();
    ASSERT_FALSE(off.ended);
    EXPECT_EQ(off.result, -58);
    EXPECT_NE(off.log.find("Error in koomin file for point (2,2)\n"), std::string::npos) << off.log;
}

TEST_F(CompanionFiles, KoominLevelsAboveTheBedAreLoweredUnlessAllowed) {
    const double bed = Gridz[2][2][1];
    WriteKoomin(0.0, bed + 0.5);
    EngineCall lowered = ReadKoomin();
    EXPECT_DOUBLE_EQ(GridLevels[3][2][2], bed);
    EXPECT_NE(lowered.log.find("Warning, koomin levels above koordina levels at grid line intersection (2,2).\n"),
              std::string::npos);
    F249Option = 1;
    ReadKoomin();
    EXPECT_DOUBLE_EQ(GridLevels[3][2][2], bed + 0.5);
}

TEST_F(CompanionFiles, KoominkToleranceFollowsTheGridExtent) {
    // 1e-5 of the 4 m channel length: 4e-5 m.
    char line[160];
    std::snprintf(line, sizeof line, "2 2 %.6f %.6f %.6f 0\n", Gridx[2][2] + 1e-4, Gridy[2][2], -3.0);
    WriteHere("koomink", line);
    EngineCall call = ReadKoomin();
    EXPECT_EQ(call.result, -58);
    EXPECT_NE(call.log.find("Error in koomink file for point (2,2)\n"), std::string::npos);
}

// Every line of a whole file is taken, whatever its line ends: the reading
// of a node file ends at the file's end, not at the first line it cannot
// read (those refuse the file; the damaged-grid table has them).
TEST_F(CompanionFiles, EveryLineOfAKoominIsTaken) {
    std::string koomin;
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) {
            char line[160];
            std::snprintf(line, sizeof line, "%d\t%d %.6f %.6f %.6f\r\n", i, j, Gridx[i][j], Gridy[i][j],
                          Gridz[i][j][1] - 0.25 * i);
            koomin += line;
        }
    }
    WriteHere("koomin", koomin + "\n  \n");
    const EngineCall read = ReadKoomin();
    ASSERT_FALSE(read.ended) << read.log;
    EXPECT_EQ(FixedBedFileNodes(), 20);
    EXPECT_DOUBLE_EQ(GridLevels[3][5][4], Gridz[5][4][1] - 1.25);
    EXPECT_EQ(read.log.find("stopped at line"), std::string::npos) << read.log;
}

TEST_F(CompanionFiles, WithoutKoominTheLevelLiesTenMetresBelowTheBed) {
    std::filesystem::remove("koomin");
    ReadKoomin();
    EXPECT_DOUBLE_EQ(GridLevels[3][3][3], Gridz[3][3][1] - 10.0);
    KoominMode = 41;
    KoominDepth = 2.5;
    ReadKoomin();
    EXPECT_DOUBLE_EQ(GridLevels[3][3][3], Gridz[3][3][1] - 2.5);
}

// A file that lists some nodes gives those; the others take the fixed bed of
// a project without one (here F 41's 2.5 m below the bed), also when the bed
// is given anew after the file was read (letter V).
TEST_F(CompanionFiles, NodesAKoominLeavesOutTakeTheDefaultFixedBed) {
    KoominMode = 41;
    KoominDepth = 2.5;
    const double bed = Gridz[2][2][1];
    WriteKoomin(0.0, bed - 1.0);
    EngineCall call = ReadKoomin();
    ASSERT_FALSE(call.ended) << call.log;
    EXPECT_DOUBLE_EQ(GridLevels[3][2][2], bed - 1.0);
    EXPECT_DOUBLE_EQ(GridLevels[3][3][3], Gridz[3][3][1] - 2.5);
    // A new bed: the left-out node follows it, the listed one keeps its level.
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 4; ++j) Gridz[i][j][1] -= 20.0;
    }
    ASSERT_EQ(DefaultFixedBedFlag, 1);
    SetDefaultFixedBed();
    EXPECT_DOUBLE_EQ(GridLevels[3][3][3], Gridz[3][3][1] - 2.5);
    EXPECT_DOUBLE_EQ(GridLevels[3][2][2], bed - 1.0);
}

// A B line sets its column; one off the grid (index 0, as stored files
// give) is passed over with its line named and leaves every column alone,
// and a negative one, the column of no grid, is refused.
TEST_F(CompanionFiles, BedroughSetsItsColumnsAndRefusesOneOutsideTheGrid) {
    WriteHere("bedrough", "B 3 3 0.25\n");
    const double before = GridBedRough[2][3];
    EngineCall call = CallEngine([] {
        ReadBedroughFile();
        return 0;
    });
    EXPECT_DOUBLE_EQ(GridBedRough[3][3], 0.25);
    EXPECT_DOUBLE_EQ(GridBedRough[2][3], before);
    EXPECT_NE(call.log.find("Have read 1 roughness points from bedrough file\n"), std::string::npos);

    WriteHere("bedrough", "B 3 3 0.25\nB 0 3 0.5\n");
    const double offTheGrid = GridBedRough[0][3];
    call = CallEngine([] {
        ReadBedroughFile();
        return 0;
    });
    EXPECT_FALSE(call.ended) << call.log;
    EXPECT_DOUBLE_EQ(GridBedRough[0][3], offTheGrid);
    EXPECT_NE(call.log.find("Warning: line 2 of 'bedrough' is passed over: the B line gives column (0,3)"),
              std::string::npos)
        << call.log;

    WriteHere("bedrough", "B 3 3 0.25\nB -1 3 0.5\n");
    call = CallEngine([] {
        ReadBedroughFile();
        return 0;
    });
    EXPECT_TRUE(call.ended);
    EXPECT_EQ(call.status, -6);
    EXPECT_NE(call.log.find("Error reading the 'bedrough' file at line 2: the B line's i (value 1) must be a whole "
                            "number 0 or more"),
              std::string::npos)
        << call.log;
}

struct Alpha1Row {
    const char* name;
    std::string text;  // empty: no file
    int status;
    const char* message;
};

TEST_F(CompanionFiles, Alpha1FaultsEndTheRun) {
    const std::string n = std::to_string(NoCells);
    std::string ones;
    for (int c = 1; c <= NoCells; ++c) ones += "1\n";
    const Alpha1Row rows[] = {
        {"missing", "", -88, "Error: can not open alpha1 file\n"},
        {"no count", "head>\nx\n", -89,
         "Error reading the 'alpha1' file at line 2: the list head's cells (value 1) must be a whole number equal to "
         "the cells of the grid (36); it is 'x'\n"},
        {"wrong count", "head>\n5\n(\n", -89,
         "Error reading the 'alpha1' file at line 2: the list head's cells (value 1) must be a whole number equal to "
         "the cells of the grid (36); it is 5\n"},
        {"no field", "FoamFile\n{\n    object      alpha1;\n}\n", -89,
         "Error reading the 'alpha1' file: it holds no field values (a cell count and a list, or a uniform value)\n"},
        {"list without its count", "head>\n(\n" + ones + ")\n", -89,
         "Error reading the 'alpha1' file at line 2: the value list has no cell count before it\n"},
        {"count without its list", "head>\n" + n + "\n", -90,
         "Error reading the 'alpha1' file at line 2: the file ends after the cell count, where its value list is "
         "due\n"},
        {"list without its '('", "head>\n" + n + "\n1\n", -90,
         "Error reading the 'alpha1' file at line 3: '1' stands where no record does (a record starts with (, "
         "uniform)\n"},
        {"short", "head>\n" + n + "\n(\n1\n1\nz\n", -90,
         "Error reading the 'alpha1' file at line 6: the value list's fraction (value 3) must be a number from 0 to 1 "
         "(a volume fraction, within 0.001); it is 'z'\n"},
        {"list closed early", "head>\n" + n + "\n(\n1\n1)\n", -90,
         "Error reading the 'alpha1' file at line 5: the value list closes after 2 values, where its fraction (value "
         "3) is due, a number from 0 to 1 (a volume fraction, within 0.001)\n"},
        {"fraction beyond its rounding", "head>\n" + n + "\n(\n1\n1.002\n", -90,
         "Error reading the 'alpha1' file at line 5: the value list's fraction (value 2) must be a number from 0 to 1 "
         "(a volume fraction, within 0.001); it is 1.002\n"},
    };
    for (const Alpha1Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove("alpha1");
        if (!row.text.empty()) WriteHere("alpha1", row.text);
        EngineCall call = CallEngine([] {
            ReadAlpha1File();
            return 0;
        });
        ASSERT_TRUE(call.ended);
        EXPECT_EQ(call.status, row.status);
        EXPECT_NE(call.log.find(row.message), std::string::npos) << call.log;
    }
}

// The field as OpenFOAM writes a volScalarField: its head, the internal
// field as `internal` gives it, and the patches.
std::string FoamField(const std::string& internal) {
    return "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       volScalarField;\n"
           "    location    \"0\";\n    object      alpha1;\n}\n\ndimensions      [0 0 0 0 0 0 0];\n\n" +
           internal +
           "\nboundaryField\n{\n    inlet\n    {\n        type            fixedValue;\n"
           "        value           uniform 1;\n    }\n}\n";
}

// Every form OpenFOAM writes the internal field in reads back to its values:
// a long list (count and brackets on lines of their own), a short list on
// one line, one value throughout, and the list the engine's own case export
// writes (its ')' on the last value's line).
TEST_F(CompanionFiles, Alpha1ReadsBackInEveryListForm) {
    std::vector<double> values;
    for (int c = 1; c <= NoCells; ++c) values.push_back(c % 4 == 0 ? 0.0 : c % 4 == 1 ? 1.0 : 0.25 * (c % 4));
    const std::string n = std::to_string(NoCells);
    std::string longList = "internalField   nonuniform List<scalar> \n" + n + "\n(\n", shortList;
    for (double v : values) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        longList += std::string(text) + "\n";
        // Appended piece by piece: a chain of + on a temporary draws a
        // false overlap warning from the optimiser.
        if (!shortList.empty()) shortList += ' ';
        shortList += text;
    }
    longList += ")\n;\n";
    shortList = "internalField   nonuniform List<scalar> " + n + "(" + shortList + ");\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<double> values;
    } rows[] = {
        {"long list", FoamField(longList), values},
        {"short list on one line", FoamField(shortList), values},
        {"uniform", FoamField("internalField   uniform 0.5;\n"), std::vector<double>(values.size(), 0.5)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteHere("alpha1", row.text);
        for (int c = 1; c <= NoCells; ++c) conc[0][c] = -7.0;
        EngineCall call = CallEngine([] {
            ReadAlpha1File();
            return 0;
        });
        ASSERT_FALSE(call.ended) << call.log;
        for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(conc[0][c], row.values[static_cast<size_t>(c - 1)]) << c;
    }

    // The export's own field: the grid all water.
    ASSERT_EQ(CallEngine([] { return WriteOpenFoamCase(); }).result, 0);
    for (int c = 1; c <= NoCells; ++c) conc[0][c] = -7.0;
    EngineCall call = CallEngine([] {
        ReadAlpha1File();
        return 0;
    });
    ASSERT_FALSE(call.ended) << call.log;
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(conc[0][c], 1.0) << c;

    // The forms keep their refusals: a count that is not the grid's, a value
    // that is not one, and anything but ')' (or ';' after the one value).
    std::string ones = "1";
    for (int c = 2; c <= NoCells; ++c) ones += " 1";
    const Alpha1Row refused[] = {
        {"short list, wrong count", FoamField("internalField   nonuniform List<scalar> 4(1 1 0.5 0);\n"), -89,
         "Error reading the 'alpha1' file at line 12: the list head's cells (value 1) must be a whole number equal to "
         "the cells of the grid (36); it is 4\n"},
        {"short list, damaged value", FoamField("internalField   nonuniform List<scalar> " + n + "(1 0.5x);\n"), -90,
         "Error reading the 'alpha1' file at line 12: the value list's fraction (value 2) must be a number from 0 to 1 "
         "(a volume fraction, within 0.001); it is '0.5x'\n"},
        {"short list, one value too many", FoamField("internalField   nonuniform List<scalar> " + n + "(" + ones + " 1);\n"),
         -90, "Error reading the 'alpha1' file at line 12: the value list ends after its 36 values, where ')' is due, "
              "not '1'\n"},
        {"uniform, damaged value", FoamField("internalField   uniform 0,5;\n"), -90,
         "Error reading the 'alpha1' file at line 12: the uniform value's fraction (value 1) must be a number from 0 "
         "to 1 (a volume fraction, within 0.001); it is '0,5'\n"},
        {"uniform, two values", FoamField("internalField   uniform 0.5 1;\n"), -90,
         "Error reading the 'alpha1' file at line 12: the uniform value ends after its value, where ';' is due, not "
         "'1'\n"},
        // The patches are OpenFOAM's and not read, but they are text.
        {"a NUL among the patches", FoamField("internalField   uniform 0.5;\n") + std::string(1, '\0') + "\n", -90,
         "Error reading the 'alpha1' file at line 22: it holds the control byte \\x00"},
    };
    for (const Alpha1Row& row : refused) {
        SCOPED_TRACE(row.name);
        WriteHere("alpha1", row.text);
        EngineCall end = CallEngine([] {
            ReadAlpha1File();
            return 0;
        });
        ASSERT_TRUE(end.ended);
        EXPECT_EQ(end.status, row.status);
        EXPECT_NE(end.log.find(row.message), std::string::npos) << end.log;
    }
}

// Full columns below the two upper cells: the half crossing lies between the
// centres of the middle and the top cell, found through the top neighbours.
TEST_F(CompanionFiles, Alpha1LevelCrossesBetweenCellCentres) {
    std::string text = "FoamFile>\n" + std::to_string(NoCells) + "\n(\n";
    for (int c = 1; c <= NoCells; ++c) {
        const bool top = Ccellt[c] == 0;
        text += top ? "0.0\n" : "1.0\n";
    }
    WriteHere("alpha1", text);
    Alpha1PrintI = 3;
    Alpha1PrintJ = 3;
    EngineCall call = CallEngine([] {
        ReadAlpha1File();
        return 0;
    });
    ASSERT_FALSE(call.ended) << call.log;
    int c = static_cast<int>(Gridz[3][3][0]);
    while (Ccellt[Ccellt[c]] > 0) c = Ccellt[c];
    const double expected = 0.5 * (Czcenter[c] + Czcenter[Ccellt[c]]);
    EXPECT_NEAR(Gridz[3][3][NoGridLinesZ + 1], expected, 1e-12);
}

TEST_F(CompanionFiles, WrittenNodeFilesHaveOneLinePerNode) {
    ASSERT_EQ(CallEngine([] { return WriteGridCompanionFiles(); }).result, 0);
    const int nodes = (NoGridLinesX - 1) * (NoGridLinesY - 1);
    EXPECT_EQ(SplitLines(ReadHere("koordina.t")).size(), static_cast<size_t>(nodes));
    EXPECT_EQ(SplitLines(ReadHere("koomin.bed")).size(), static_cast<size_t>(nodes));
    const BlockRecord& b = BlockTable[1];
    EXPECT_EQ(SplitLines(ReadHere("koordina.si1")).size(),
              static_cast<size_t>((b.iLast - b.iFirst + 2) * (b.jLast - b.jFirst + 2)));
    EXPECT_FALSE(std::filesystem::exists("koordina.si2"));
}

// The nodes of a grid beyond F 65 that cannot be written end the run -3,
// naming the file, as every output does; neither is skipped in silence.
TEST_F(CompanionFiles, KoosurfThatCannotBeWrittenEndsTheRun) {
    for (const char* name : {"koosurf.1", "koosurf.2"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all("koosurf.1");
        std::filesystem::remove_all("koosurf.2");
        std::filesystem::create_directory(name);
        const EngineCall call = CallEngine([] {
            WriteKoosurfFiles();
            return 0;
        });
        EXPECT_TRUE(call.ended);
        EXPECT_EQ(call.status, -3);
        EXPECT_NE(call.log.find(std::string("Error: can not write the file '") + name + "'\n"), std::string::npos)
            << call.log;
        std::filesystem::remove_all(name);
    }
}

TEST_F(CompanionFiles, KoosurfPartitionsCutBlockOneEvenly) {
    BlockTable[1].iFirst = 2;
    BlockTable[1].iLast = 5;
    MpiPart = 3;
    divisionMPI[1] = -1;
    ASSERT_EQ(CallEngine([] { return WriteKoosurfMpi(); }).result, 0);
    EXPECT_EQ(divisionMPI[0], 2);
    EXPECT_EQ(divisionMPI[1], 2);
    EXPECT_EQ(divisionMPI[2], 3);
    EXPECT_EQ(divisionMPI[3], 5);
    const int rowNodes = BlockTable[1].jLast - BlockTable[1].jFirst + 2;
    // Rows 2 to 5: the partition starts one row before its boundary.
    EXPECT_EQ(SplitLines(ReadHere("koosurf.mpi3")).size(), static_cast<size_t>(4 * rowNodes));
    EXPECT_EQ(SplitLines(ReadHere("koosurf.mpi1")).front().substr(0, 4), "1 1 ");
}

}  // namespace
