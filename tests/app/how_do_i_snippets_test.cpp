// The task page of the manual shows its advice as lines to add to a
// project's `control`, each with the status the run ends with. Every such
// block is run here on a small channel, with the files the page gives beside
// it, so that a block the engine refuses, or that ends otherwise than the
// page says, fails here and not in a newcomer's first week.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/project_dir.h"
#include "tools/channel_project.h"

namespace fs = std::filesystem;

namespace {

struct Snippet {
    std::string name;     // the section it stands in, and its place there
    std::string control;  // the lines to add to `control`
    int status = 1;
    bool afterFlow = false;  // runs on the channel's converged flow
    std::vector<std::pair<std::string, std::string>> files;
};

void PrintTo(const Snippet& s, std::ostream* os) { *os << s.name; }

std::string PagePath() { return (fs::path(RIVAX_TESTS_DIR) / ".." / "docs" / "how-do-i.md").string(); }

// The indented block that starts at `at` (blank lines before it skipped),
// without its indent; `at` is left on the first line after it.
std::string IndentedBlock(const std::vector<std::string>& lines, size_t& at) {
    while (at < lines.size() && lines[at].empty()) ++at;
    std::string block;
    for (; at < lines.size(); ++at) {
        if (lines[at].empty()) {
            // A blank line inside a block belongs to it when more indented lines follow.
            if (at + 1 < lines.size() && lines[at + 1].rfind("    ", 0) == 0) {
                block += "\n";
                continue;
            }
            break;
        }
        if (lines[at].rfind("    ", 0) != 0) break;
        block += lines[at].substr(4) + "\n";
    }
    return block;
}

// The blocks of the page: `<!-- file: NAME -->` before an indented block
// gives a file of the next snippet, `<!-- snippet: status N -->` (", after a
// flow" to run it on the channel's converged flow) marks the block of
// `control` lines that follows it.
std::vector<Snippet> PageSnippets() {
    std::vector<std::string> lines;
    std::istringstream in(ReadWholeFile(PagePath()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    const std::regex fileMark(R"(^<!-- file: (\S+) -->$)");
    const std::regex snippetMark(R"(^<!-- snippet: status (-?\d+)(, after a flow)? -->$)");
    std::vector<Snippet> snippets;
    std::vector<std::pair<std::string, std::string>> files;
    std::string section = "top";
    int inSection = 0;
    for (size_t at = 0; at < lines.size();) {
        std::smatch m;
        const std::string line = lines[at++];
        if (line.rfind("## ", 0) == 0) {
            section.clear();
            for (char c : line.substr(3)) {
                if (std::isalnum(static_cast<unsigned char>(c))) section += c;
            }
            inSection = 0;
        } else if (std::regex_match(line, m, fileMark)) {
            files.push_back({m[1].str(), IndentedBlock(lines, at)});
        } else if (std::regex_match(line, m, snippetMark)) {
            Snippet s;
            s.name = section + "_" + std::to_string(++inSection);
            s.status = std::stoi(m[1].str());
            s.afterFlow = m[2].matched;
            s.control = IndentedBlock(lines, at);
            s.files = std::move(files);
            files.clear();
            snippets.push_back(std::move(s));
        }
    }
    return snippets;
}

// The page's channel: 12 x 4 columns of 4 layers whose cells the engine
// builds (so that G 13 and the shallow-water block act), with the settings of
// examples/channel; it converges in seconds under the sanitizers.
ChannelSpec PageChannel() {
    ChannelSpec spec;
    spec.columnsAlong = 12;
    spec.columnsAcross = 4;
    spec.gridLinesZ = 6;
    spec.length = 6.0;
    spec.width = 1.0;
    spec.depth = 0.5;
    spec.bedLevel = 10.0;
    spec.version = 4;
    spec.discharge = 0.2;
    spec.letters = "UW";
    spec.extraControl =
        "W 1 50 1 10.5\nF 24 0\nK 1 3000\nK 3 0.8 0.8 0.8 0.3 0.8 0.8\nK 4 2 2 2 5 3 3\nK 5 0 0 0 1 0 0\n"
        "F 329 1 1 0 0 0 1 1\n";
    return spec;
}

std::string Tail(const std::vector<std::string>& lines) {
    const size_t from = lines.size() > 30 ? lines.size() - 30 : 0;
    return JoinLines(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()));
}

class HowDoISnippet : public ::testing::TestWithParam<Snippet> {};

TEST_P(HowDoISnippet, RunsToTheStatusThePageGives) {
    const Snippet& s = GetParam();
    ProjectDir dir;
    ASSERT_TRUE(WriteChannelProject(dir.path(), PageChannel()));
    fs::remove(dir.file("koordina"));
    const std::string base = dir.read("control");
    if (s.afterFlow) {
        const EngineRun flow = dir.run();
        ASSERT_EQ(flow.status, 1) << Tail(flow.boogie);
        ASSERT_TRUE(dir.exists("result"));
        dir.write("bedres", dir.read("bedres.t"));
    }
    for (const auto& [name, text] : s.files) dir.write(name, text);
    dir.write("control", base + s.control);

    const EngineRun run = dir.run();
    EXPECT_EQ(run.status, s.status) << s.control << "\n" << Tail(run.boogie);
    // Every line of the block is read as the page means it: none is passed
    // over as an unknown data set, and its comments, in small letters, can
    // start no data set and no title.
    const std::string log = JoinLines(run.boogie);
    EXPECT_EQ(log.find("is not a data set"), std::string::npos) << log;
    std::istringstream lines(s.control);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("--", 0) != 0) continue;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Page, HowDoISnippet, ::testing::ValuesIn(PageSnippets()),
                         [](const ::testing::TestParamInfo<Snippet>& i) { return i.param.name; });

// Every task of the page is reached from its index, each block of control
// lines is marked so that the runs above find it, and the marks are not lost:
// a page whose blocks the reader above no longer finds fails here.
TEST(HowDoIPage, EveryControlBlockIsMarkedAndEveryTaskIndexed) {
    const std::string page = ReadWholeFile(PagePath());
    ASSERT_FALSE(page.empty()) << PagePath();
    EXPECT_GE(PageSnippets().size(), 12u);

    std::istringstream in(page);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    int headings = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("## ", 0) == 0) {
            ++headings;
            EXPECT_NE(page.find("- [" + line.substr(3) + "](#"), std::string::npos) << "not in the index: " << line;
        }
        // An indented block whose first line is a data set or a comment of
        // `control` follows a mark.
        const bool blockStart = line.rfind("    ", 0) == 0 && (i == 0 || lines[i - 1].empty()) &&
                                (i < 2 || lines[i - 2].rfind("    ", 0) != 0);
        if (!blockStart) continue;
        const std::string text = line.substr(4);
        const bool controlLine = text.rfind("-- ", 0) == 0 || std::regex_search(text, std::regex(R"(^[A-Z] \d)"));
        if (!controlLine || i < 2) continue;
        EXPECT_EQ(lines[i - 2].rfind("<!-- ", 0), 0u) << "an unmarked block at line " << i + 1 << ": " << line;
    }
    EXPECT_GE(headings, 15);
}

}  // namespace
