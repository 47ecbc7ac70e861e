// The manual's links: every relative link of README.md and docs/*.md names a
// file that is there and, after a '#', a heading of that file, as a Markdown
// renderer makes an anchor of it. A section moved or renamed breaks its links
// silently on the page; here it fails.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/project_dir.h"

namespace {

namespace fs = std::filesystem;

// The anchor of a heading's text: lower case, every character but letters,
// digits, blanks, '-' and '_' dropped, blanks turned into '-'. Bytes of
// other scripts are kept as letters.
std::string Anchor(const std::string& heading) {
    std::string a;
    for (const char c : heading) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalnum(u) || c == '-' || c == '_') {
            a += static_cast<char>(std::tolower(u));
        } else if (c == ' ') {
            a += '-';
        }
    }
    return a;
}

// The anchors of a Markdown file's headings; a heading met again gets "-1",
// "-2", ... after its anchor. Lines in fenced code are no headings.
std::set<std::string> Anchors(const std::string& text) {
    std::set<std::string> anchors;
    std::map<std::string, int> seen;
    std::istringstream in(text);
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced) continue;
        const size_t hashes = line.find_first_not_of('#');
        if (hashes == 0 || hashes > 6 || hashes == std::string::npos || line[hashes] != ' ') continue;
        std::string heading = line.substr(hashes + 1);
        while (!heading.empty() && (heading.back() == ' ' || heading.back() == '#')) heading.pop_back();
        const std::string a = Anchor(heading);
        const int n = seen[a]++;
        anchors.insert(n == 0 ? a : a + "-" + std::to_string(n));
    }
    return anchors;
}

TEST(ManualLinks, HeadingsGiveTheAnchorsOfTheRenderedPage) {
    const struct {
        const char* text;
        const char* anchor;
    } cases[] = {
        {"### `rivax.lock`", "rivaxlock"},
        {"### -5, -6, -7", "-5--6--7"},
        {"### `result` and `bedres` (restart)", "result-and-bedres-restart"},
        {"#### Letter O's files", "letter-os-files"},
        {"## F 1 to F 49: run letters, sediment, wall laws, time", "f-1-to-f-49-run-letters-sediment-wall-laws-time"},
    };
    for (const auto& c : cases) {
        const std::set<std::string> got = Anchors(std::string(c.text) + "\n");
        EXPECT_EQ(got, std::set<std::string>{c.anchor}) << c.text;
    }
    // The second and third of one heading; a '#' line in fenced code is none.
    EXPECT_EQ(Anchors("### -1\ntext\n### -1\n```\n# -1\n```\n### -1\n"),
              (std::set<std::string>{"-1", "-1-1", "-1-2"}));
}

TEST(ManualLinks, EveryLinkFindsItsFileAndHeading) {
    const fs::path docs = fs::path(RIVAX_TESTS_DIR) / ".." / "docs";
    std::vector<fs::path> pages = {fs::path(RIVAX_README)};
    for (const fs::directory_entry& e : fs::directory_iterator(docs)) {
        if (e.path().extension() == ".md") pages.push_back(e.path());
    }
    ASSERT_GT(pages.size(), 5u) << "docs/ was not found";
    const std::regex link(R"(\]\(([^)\s]+)\))");
    int checked = 0;
    for (const fs::path& page : pages) {
        const std::string text = ReadWholeFile(page.string());
        for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
            const std::string target = (*m)[1];
            if (std::regex_search(target, std::regex("^[a-z]+:"))) continue;  // a web address
            ++checked;
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const fs::path to = file.empty() ? page : page.parent_path() / file;
            if (!fs::exists(to)) {
                ADD_FAILURE() << page.filename() << " links to " << target << ": there is no " << to;
                continue;
            }
            if (hash == std::string::npos || to.extension() != ".md") continue;
            const std::set<std::string> anchors = Anchors(ReadWholeFile(to.string()));
            EXPECT_TRUE(anchors.count(target.substr(hash + 1)))
                << page.filename() << " links to " << target << ", a heading " << to.filename() << " does not have";
        }
    }
    EXPECT_GT(checked, 100) << "the pages hold fewer links than the manual has";
}

}  // namespace
