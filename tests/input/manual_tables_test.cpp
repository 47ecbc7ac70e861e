// The manual's tables of the input files' values must say what the
// descriptions the engine reads them by say: each file's table in
// docs/files.md (control's in docs/control.md) is the one made from its
// description, word for word.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "input/file_descriptions.h"
#include "tests/support/control_text.h"
#include "tests/support/grid_engine.h"

namespace {

std::string Cell(std::string text) {
    for (size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2)) text.replace(at, 1, "\\|");
    return text;
}

// The table of one file, as the manual must hold it.
std::string TableOf(const FileDescription& d) {
    std::string t = "<!-- values of '" + d.file + "' -->\n";
    t += "| Record | Value | Type | Unit | Range | Count |\n|---|---|---|---|---|---|\n";
    // Head lines of free text, which the file's own reader reads.
    for (size_t k = 0; k < d.headWords.size(); ++k) {
        t += "| line " + std::to_string(k + 1) + " | " + Cell(d.headWords[k]) + " | text |  | as its reader reads it | 1 |\n";
    }
    for (const RecordSpec& r : d.records) {
        const std::string record = r.key ? std::string{'`', r.key, '`'} : r.name;
        for (const FieldSpec& f : r.fields) {
            const char* type = f.kind == FieldSpec::Kind::Int    ? "integer"
                               : f.kind == FieldSpec::Kind::Real ? "real"
                               : f.kind == FieldSpec::Kind::Text ? "text"
                                                                 : "word";
            const std::string range = f.manualRange.empty() ? f.rangeText() : f.manualRange;
            t += "| " + record + " | " + Cell(f.name) + " | " + type + " | " + Cell(f.unit) + " | " +
                 Cell(range.empty() ? "any" : range) + " | " + Cell(f.countWords.empty() ? "1" : f.countWords) + " |\n";
        }
    }
    return t;
}

// `control` has a page of its own; the other inputs share files.md.
std::string ManualPage(const std::string& file) { return file == "control" ? "control.md" : "files.md"; }

std::string Manual(const std::string& page) {
    std::ifstream in(std::string(RIVAX_TESTS_DIR) + "/../docs/" + page);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The descriptions are made in the state of a run that has read nothing:
// the ranges a run gives (the grid, the sizes) must then be said in words.
TEST(ManualTables, EachInputFilesValuesAreTheDescriptions) {
    InProjectDir here;
    for (const FileDescription& d : AllInputDescriptions()) {
        const std::string page = ManualPage(d.file);
        const std::string manual = Manual(page);
        ASSERT_FALSE(manual.empty()) << page;
        const std::string table = TableOf(d);
        EXPECT_NE(manual.find(table), std::string::npos)
            << "docs/" << page << " lacks the table of '" << d.file << "' as its description gives it:\n"
            << table;
    }
}

}  // namespace
