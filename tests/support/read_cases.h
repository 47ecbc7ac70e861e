// Tables of data sets fed through the first pass inside the test process:
// the exact log each row writes, how it ends, and what holds afterwards.
#pragma once

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/globals.h"
#include "tests/support/control_text.h"

inline constexpr int kAccepted = INT_MIN;

// The warning for a line that looks like a data set but is none.
inline std::string NotADataSet(int line, const std::string& text) {
    return "Warning: line " + std::to_string(line) + " of control, '" + text + "', is not a data set: ignored\n";
}

// The warnings for every line of `control` (each such a line).
inline std::string NoneADataSet(const std::string& control) {
    std::string log;
    int line = 0;
    for (size_t at = 0; at < control.size();) {
        size_t end = control.find('\n', at);
        if (end == std::string::npos) end = control.size();
        log += NotADataSet(++line, control.substr(at, end - at));
        at = end + 1;
    }
    return log;
}

struct ReadCase {
    std::string control;
    std::string log;               // everything the handlers write to `boogie`
    int status = kAccepted;        // exit status, or kAccepted when reading goes on
    std::function<bool()> holds = nullptr;  // checked after the row
    void (*before)() = nullptr;    // stands for data sets read earlier
};

// The line that names a refused data set's place in `control` and what
// stands there, after the data set's own message.
inline std::string RefusedLine(int line, const std::string& text) {
    return "Error: line " + std::to_string(line) + " of control, '" + text + "', is refused\n";
}

// The log of a refused data set: its own message `log`, completed to a
// line, and the line that names where it stands in `control` and what
// stands there, from its letter to the end of that line as the reader shows
// a line (cut to 60 bytes). A record refused by the checks after the pass,
// against the final sizes, has no line to name.
inline void ExpectRefusedLog(const std::string& got, const std::string& log, const std::string& control) {
    const std::string head = log.empty() || log.back() == '\n' ? log : log + "\n";
    if (got == head) return;
    ASSERT_EQ(got.substr(0, std::min(got.size(), head.size())), head) << got;
    std::string named = got.substr(head.size());
    // After it, the line that says which value, in the words of the
    // engine's other files ("Error reading the 'control' file at line 3: ...").
    const size_t end = named.find('\n');
    if (end != std::string::npos && end + 1 < named.size()) {
        const std::string which = named.substr(end + 1);
        EXPECT_EQ(which.rfind("Error reading the 'control' file at line ", 0), 0u) << which;
        EXPECT_EQ(which.find('\n'), which.size() - 1) << which;
        named = named.substr(0, end + 1);
    }
    const std::string open = "Error: line ", close = "', is refused\n";
    ASSERT_EQ(named.rfind(open, 0), 0u) << named;
    ASSERT_GE(named.size(), close.size());
    EXPECT_EQ(named.substr(named.size() - close.size()), close) << named;
    EXPECT_EQ(named.find('\n'), named.size() - 1) << named;
    // Where `control` is one short line, the text shown ends it.
    std::string line = control.substr(0, control.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    const size_t quote = named.find(" of control, '");
    const bool oneLine = control.find('\n') == std::string::npos || control.find('\n') + 1 >= control.size();
    if (oneLine && line.size() <= 60 && line.find_first_of("\t\r") == std::string::npos && quote != std::string::npos) {
        EXPECT_EQ(named.substr(0, quote), open + "1") << named;
        const std::string shown = named.substr(quote + 14, named.size() - close.size() - quote - 14);
        EXPECT_FALSE(shown.empty());
        EXPECT_TRUE(line.size() >= shown.size() && line.compare(line.size() - shown.size(), shown.size(), shown) == 0)
            << shown << " | " << line;
    }
}

// The log a read wrote, and whether it went on (kAccepted) or ended with
// the status given. A refused data set's log ends with the line that names
// it (ExpectRefusedLog) when `control` is given.
inline void ExpectOutcome(const ReadOutcome& out, const std::string& log, int status,
                          const std::string* control = nullptr) {
    if (control != nullptr && status != kAccepted && out.ended) {
        ExpectRefusedLog(out.log, log, *control);
    } else {
        EXPECT_EQ(out.log, log);
    }
    if (status == kAccepted) {
        EXPECT_FALSE(out.ended) << "ended with status " << out.status;
    } else {
        EXPECT_TRUE(out.ended);
        EXPECT_EQ(out.status, status);
    }
}

// One row of a table over an input file other than `control`.
struct FileCase {
    const char* name;
    std::string text;  // the file's content
    int status;        // exit status, or kAccepted
    std::string log;   // everything written to `boogie`
    void (*setup)() = nullptr;
    bool (*holds)() = nullptr;
};

inline void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

inline void CheckReadCases(const std::vector<ReadCase>& cases) {
    InProjectDir here;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE("control: " + c.control);
        ReadOutcome out = ReadFirstPass(c.control + "\n", c.before);
        ExpectOutcome(out, c.log, c.status, &c.control);
        if (c.holds) {
            EXPECT_TRUE(c.holds());
        }
    }
}

// A data set that must fit what another sets: one outcome whichever of the
// two lines comes first.
struct OrderPair {
    std::string dataSet, other, log;
    int status;
};

inline void CheckBothOrders(const std::vector<OrderPair>& pairs) {
    std::vector<ReadCase> cases;
    for (const OrderPair& p : pairs) {
        cases.push_back({p.dataSet + "\n" + p.other, p.log, p.status});
        cases.push_back({p.other + "\n" + p.dataSet, p.log, p.status});
    }
    CheckReadCases(cases);
}

// 400 grid lines along i, 30 levels: beyond the default sizes of 300 and 11.
inline const std::string kLargeGrid = "G 1 400 20 30 1";
