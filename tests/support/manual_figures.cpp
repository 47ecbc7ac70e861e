/*
 * Checks the figures printed on manual pages against real engine runs, as a tab-separated table
 * lists them. ReadFigureTable parses the table into named runs and figure rows, and RowFault
 * checks each row without running anything: the page prints the text, the reading parses, and the
 * runs it names exist. FigureRuns builds each run on first use in its own project directory by
 * replaying its steps, and keeps the result or fault in made_. Read and ReadOne take a value from
 * a run's files, and Check compares it with the figure, both rounded to the figure's printed
 * precision.
 */
#include "tests/support/manual_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/text_words.h"

namespace fs = std::filesystem;

namespace {

// std::getline gives no field after a final separator, so one empty part is added for it: "a;;b"
// gives a, empty, b, "a;" gives a, empty, and empty text gives no parts.
std::vector<std::string> SplitOn(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!text.empty() && text.back() == sep) parts.push_back("");
    return parts;
}

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Steps are written one after another, " ; " between them.
std::vector<std::string> Steps(const std::string& text) {
    std::vector<std::string> steps;
    for (const std::string& s : SplitOn(text, ';')) {
        const std::string t = Trimmed(s);
        if (!t.empty()) steps.push_back(t);
    }
    return steps;
}

// Any run of blanks, tabs or line ends becomes one space, and leading and trailing ones are
// dropped: "a \n\tb " gives "a b". A printed phrase is then still found where the page breaks a
// line inside it.
std::string Blanked(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The whole word must be read by strtod, so "12abc" fails, and inf and nan are refused. With a
// null value it only tests the word.
bool WhollyNumber(const std::string& w, double* value) {
    if (w.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (end != w.c_str() + w.size() || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

// A reading, as the table's `read` column writes it:
//   FILE /RE/                        the first group of RE on the last line of FILE it is found on
//   min|max FILE /RE/ COLS           the least or greatest word COLS of the lines RE is found on
//   maxdiff FILE RUN:FILE /RE/ COLS [ofmax|ofrange]
//                                    the largest difference of word COLS between the lines RE is found
//                                    on in the two files, taken in turn; ofmax in % of the first file's
//                                    largest magnitude, ofrange in % of its range
// COLS is a word number, or several with commas between them (each of them).
// each followed by `*FACTOR` when the page prints the figure in another unit;
// readings with ` minus ` between them give the first less the others.
// FILE is a file of the row's run, `stdout` its standard output, RUN:FILE
// another run's.
struct Reading {
    // kind is "last", "min", "max" or "maxdiff"; other and relative are set only for maxdiff, and
    // relative stays empty unless ofmax or ofrange is given.
    std::string kind;
    std::string file, other;
    std::string pattern;
    std::vector<int> columns;
    std::string relative;
    double factor = 1.0;
};

// The pattern runs from the first slash to the last, so it may hold slashes of its own. The words
// before it give the kind and the files, and the words after it give the columns, the relative
// form and the factor. On failure why holds the reason.
bool ParseReading(const std::string& text, Reading* r, std::string* why) {
    const size_t open = text.find('/'), close = text.rfind('/');
    if (open == std::string::npos || close == open) {
        *why = "no /pattern/ in the reading '" + text + "'";
        return false;
    }
    const std::vector<std::string> before = Words(text.substr(0, open));
    std::vector<std::string> after = Words(text.substr(close + 1));
    r->pattern = text.substr(open + 1, close - open - 1);
    try {
        const std::regex check(r->pattern);
        // The last form (a single word before the pattern) returns group 1 of the match, so it
        // needs a group. The other forms read word columns and need none.
        if (check.mark_count() < 1 && before.size() == 1) {
            *why = "the pattern of '" + text + "' has no group";
            return false;
        }
    } catch (const std::regex_error&) {
        *why = "the pattern of '" + text + "' is not a regular expression";
        return false;
    }
    // The factor must be the final word. For "max out /x/ 3 *0.001" the factor is 0.001 and the
    // columns word is 3. A lone "*" is not taken as a factor.
    if (!after.empty() && after.back().size() > 1 && after.back()[0] == '*') {
        if (!WhollyNumber(after.back().substr(1), &r->factor)) {
            *why = "the factor of '" + text + "' is not a number";
            return false;
        }
        after.pop_back();
    }
    if (before.size() == 1 && after.empty()) {
        r->kind = "last";
        r->file = before[0];
        return true;
    }
    if (before.size() == 2 && (before[0] == "min" || before[0] == "max") && after.size() == 1) {
        r->kind = before[0];
        r->file = before[1];
    } else if (before.size() == 3 && before[0] == "maxdiff" && (after.size() == 1 || after.size() == 2)) {
        r->kind = "maxdiff";
        r->file = before[1];
        r->other = before[2];
        // The second file of maxdiff must name a run as RUN:FILE; a bare name would read the row's
        // own run twice.
        if (r->other.find(':') == std::string::npos) {
            *why = "the second file of '" + text + "' names no run (RUN:FILE)";
            return false;
        }
        if (after.size() == 2) {
            r->relative = after[1];
            if (r->relative != "ofmax" && r->relative != "ofrange") {
                *why = "'" + r->relative + "' in '" + text + "' is neither ofmax nor ofrange";
                return false;
            }
        }
    } else {
        *why = "the reading '" + text + "' has no known form";
        return false;
    }
    // Each comma-separated word must be a whole number from 1 to 1000: "2,5" gives columns 2 and
    // 5, while "0" or "2.5" fails. The last form returned earlier and has no columns.
    for (const std::string& c : SplitOn(after[0], ',')) {
        double col = 0;
        if (!WhollyNumber(c, &col) || col < 1 || col > 1000 || col != std::floor(col)) {
            *why = "the column of '" + text + "' is not a word number";
            return false;
        }
        r->columns.push_back(static_cast<int>(col));
    }
    return true;
}

// The readings of a `read` cell, in the order they are taken.
std::vector<std::string> ReadingParts(const std::string& text) {
    std::vector<std::string> parts;
    const std::string sep = " minus ";
    size_t from = 0;
    for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size()) {
        parts.push_back(text.substr(from, at - from));
    }
    parts.push_back(text.substr(from));
    return parts;
}

// "base:out" gives "base"; a plain file name gives the empty string, which stands for the row's
// own run.
std::string RunOf(const std::string& file) {
    const size_t colon = file.find(':');
    return colon == std::string::npos ? "" : file.substr(0, colon);
}

// regex_search matches anywhere in a line, not the whole line. In ReadOne the pattern has already
// compiled in ParseReading.
std::vector<std::string> MatchingLines(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, re)) lines.push_back(line);
    }
    return lines;
}

// Words are numbered from 1. The result is false when the line has fewer words or the word is not
// wholly a number.
bool Column(const std::string& line, int column, double* value) {
    const std::vector<std::string> w = Words(line);
    return static_cast<int>(w.size()) >= column && WhollyNumber(w[column - 1], value);
}

// Keeps fault messages short: only the last 1500 characters of a file or log are shown.
std::string Tail(const std::string& text) {
    const size_t from = text.size() > 1500 ? text.size() - 1500 : 0;
    return text.substr(from);
}

}  // namespace

std::string FigureTablePath() { return (fs::path(RIVAX_FIXTURES) / "manual_figures.tsv").string(); }

// Every physical line is counted, comments and blanks too, so the numbers in faults match the
// file. A run name given twice is recorded as a fault, and the later row replaces the earlier one.
FigureTable ReadFigureTable(const std::string& path) {
    FigureTable table;
    std::istringstream in(ReadWholeFile(path));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = SplitOn(line, '\t');
        if (cells[0] == "run" && cells.size() == 3) {
            FigureRun run{number, cells[1], Steps(cells[2])};
            if (table.runs.count(run.name) != 0) {
                table.faults.push_back("line " + std::to_string(number) + ": the run " + run.name + " again");
            }
            table.runs[run.name] = run;
        } else if (cells[0] == "figure" && cells.size() == 7) {
            table.figures.push_back({number, cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
        } else {
            table.faults.push_back("line " + std::to_string(number) + " is neither 'run' with 2 cells nor 'figure' with 6");
        }
    }
    return table;
}

bool IsLongFigure(const ManualFigure& f) { return f.measured.rfind("long", 0) == 0; }

// Gives the commit only for exactly two words, "long" and 7 to 40 lowercase hex digits; otherwise
// the empty string.
std::string MeasuredCommit(const ManualFigure& f) {
    const std::vector<std::string> w = Words(f.measured);
    if (w.size() != 2 || w[0] != "long") return "";
    static const std::regex hash("[0-9a-f]{7,40}");
    return std::regex_match(w[1], hash) ? w[1] : "";
}

// Pages are found relative to the parent of the tests directory. RowFault takes an empty result as
// a missing page.
std::string PageText(const std::string& page) {
    return Blanked(ReadWholeFile((fs::path(RIVAX_TESTS_DIR) / ".." / page).string()));
}

std::string WithoutCommas(const std::string& figure) {
    std::string s;
    for (char c : figure) {
        if (c != ',') s += c;
    }
    return s;
}

// The value is printed with as many decimals as the figure shows, in fixed or exponent form as the
// figure is. For figure "1,234.50" and value 1234.5049 that is "1234.50". For figure "2.5e-3" and
// value 0.00253, %.1e gives "2.5e-03". A figure that is not a number gives "".
std::string AsPrinted(double value, const std::string& figure) {
    const std::string digits = WithoutCommas(figure);
    if (!WhollyNumber(digits, nullptr)) return "";
    const size_t e = digits.find_first_of("eE");
    const std::string mantissa = digits.substr(0, e);
    const size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    char buf[64];
    if (e == std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*e", decimals, value);
    const std::string s = buf;
    const size_t at = s.find('e');
    // printf writes the exponent signed and with at least two digits; atoi drops the plus sign and
    // leading zeros, so e-03 becomes e-3 and e+05 becomes e5, as pages print them.
    return s.substr(0, at) + "e" + std::to_string(std::atoi(s.c_str() + at + 1));
}

// The checks run in this order and the first fault found is returned; the empty string means the
// row is sound.
std::string RowFault(const FigureTable& table, const ManualFigure& f) {
    const std::string where = "line " + std::to_string(f.line) + " (" + f.page + ", " + f.figure + "): ";
    const std::string page = PageText(f.page);
    if (page.empty()) return where + "no page " + f.page;
    // The page is collapsed by Blanked but printed is searched as written, so printed must use
    // single spaces to be found.
    if (page.find(f.printed) == std::string::npos) return where + "the page does not print '" + f.printed + "'";
    if (f.figure.empty() || f.printed.find(f.figure) == std::string::npos) {
        return where + "'" + f.printed + "' does not hold the figure";
    }
    if (AsPrinted(0.0, f.figure).empty()) return where + "the figure is not a number";
    if (table.runs.count(f.run) == 0) return where + "no run " + f.run;
    for (const std::string& part : ReadingParts(f.read)) {
        Reading r;
        std::string why;
        if (!ParseReading(part, &r, &why)) return where + why;
        for (const std::string& file : {r.file, r.other}) {
            if (!RunOf(file).empty() && table.runs.count(RunOf(file)) == 0) return where + "no run " + file;
        }
    }
    // measured must be exactly "quick", or "long" followed by a commit hash.
    if (IsLongFigure(f) ? MeasuredCommit(f).empty() : f.measured != "quick") {
        return where + "measured '" + f.measured + "' is neither 'quick' nor 'long COMMIT'";
    }
    return "";
}

// Each run is built once. An entry with no directory and no fault is still being built, so a run
// that reaches itself through "from" steps is reported instead of recursing without end. The
// result is "" on success, or the fault, which is kept and returned again on later calls.
std::string FigureRuns::Make(const std::string& name) {
    auto found = made_.find(name);
    if (found != made_.end()) {
        const bool underWay = !found->second.dir && found->second.fault.empty();
        return underWay ? "the run " + name + " starts from itself" : found->second.fault;
    }
    made_[name];  // marks it under way
    Made m;
    auto runIt = table_.runs.find(name);
    if (runIt == table_.runs.end()) {
        made_[name].fault = "no run " + name;
        return made_[name].fault;
    }
    m.dir = std::make_unique<ProjectDir>();
    const fs::path dir = m.dir->path();
    // The fault is stored with the run, so a later Make of the same name returns it without
    // rebuilding.
    auto fail = [&](const std::string& why) {
        m.fault = "run " + name + " (line " + std::to_string(runIt->second.line) + "): " + why;
        made_[name] = std::move(m);
        return made_[name].fault;
    };
    for (const std::string& step : runIt->second.steps) {
        const size_t blank = step.find(' ');
        const std::string verb = step.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : Trimmed(step.substr(blank + 1));
        std::error_code ec;
        // "example" copies the files of a shipped example, and "from" first builds the named run
        // and copies its directory. The lock file is not copied.
        if (verb == "example" || verb == "from") {
            fs::path source;
            if (verb == "example") {
                source = fs::path(RIVAX_EXAMPLES) / rest;
            } else {
                const std::string why = Make(rest);
                if (!why.empty()) return fail(why);
                source = made_[rest].dir->path();
            }
            for (const auto& e : fs::directory_iterator(source, ec)) {
                if (e.is_regular_file() && e.path().filename() != "rivax.lock") {
                    fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing, ec);
                }
            }
            if (ec) return fail("cannot copy " + source.string() + ": " + ec.message());
        } else if (verb == "add") {
            // A newline is added first when control lacks a final one, so the new line does not
            // join the last.
            std::string control = m.dir->read("control");
            if (!control.empty() && control.back() != '\n') control += "\n";
            m.dir->write("control", control + rest + "\n");
        } else if (verb == "drop") {
            // Drops every control line whose leading words equal the given words, so "drop F 206"
            // also drops "F 206 4".
            const std::vector<std::string> key = Words(rest);
            std::istringstream in(m.dir->read("control"));
            std::string kept;
            for (std::string line; std::getline(in, line);) {
                const std::vector<std::string> w = Words(line);
                if (w.size() >= key.size() && std::equal(key.begin(), key.end(), w.begin())) continue;
                kept += line + "\n";
            }
            m.dir->write("control", kept);
        } else if (verb == "cp") {
            const std::vector<std::string> w = Words(rest);
            if (w.size() != 2) return fail("'" + step + "' names no two files");
            fs::copy_file(dir / w[0], dir / w[1], fs::copy_options::overwrite_existing, ec);
            if (ec) return fail("'" + step + "': " + ec.message());
        } else if (verb == "run") {
            // A bare "run" expects status 1, and "run 0" expects 0. The output is kept before the
            // status is checked, and a mismatch reports the tail of the log.
            double expected = 1;
            if (!rest.empty() && !WhollyNumber(rest, &expected)) return fail("'" + step + "': no status");
            const EngineRun r = m.dir->run();
            m.out = r.out;
            if (r.status != static_cast<int>(expected)) {
                return fail("the engine ended " + std::to_string(r.status) + ", not " +
                            std::to_string(static_cast<int>(expected)) + "\n" +
                            Tail(JoinLines(r.boogie)));
            }
        } else {
            return fail("no step '" + step + "'");
        }
    }
    made_[name] = std::move(m);
    return "";
}

// A "RUN:" prefix reads that run's file instead of the given run's, and "stdout" gives the
// captured standard output. When the run cannot be made the text is empty.
std::string FigureRuns::FileText(const std::string& run, const std::string& file) {
    std::string r = run, f = file;
    const size_t colon = file.find(':');
    if (colon != std::string::npos) {
        r = file.substr(0, colon);
        f = file.substr(colon + 1);
    }
    if (!Make(r).empty()) return "";
    const Made& m = made_[r];
    return f == "stdout" ? m.out : m.dir->read(f);
}

// The first part gives the value and each later part is subtracted, so "A minus B minus C" gives
// A-B-C. It stops at the first part that fails, with why set.
bool FigureRuns::Read(const ManualFigure& f, double* value, std::string* why) {
    const std::vector<std::string> parts = ReadingParts(f.read);
    for (size_t k = 0; k < parts.size(); ++k) {
        double v = 0;
        if (!ReadOne(f.run, parts[k], &v, why)) return false;
        *value = k == 0 ? v : *value - v;
    }
    return true;
}

bool FigureRuns::ReadOne(const std::string& run, const std::string& read, double* value, std::string* why) {
    Reading r;
    if (!ParseReading(read, &r, why)) return false;
    // The row's run and every run named in the reading are made first, so a failed run reports its
    // own fault rather than an empty file.
    for (const std::string& needed : {run, RunOf(r.file), RunOf(r.other)}) {
        const std::string made = needed.empty() ? "" : Make(needed);
        if (!made.empty()) {
            *why = made;
            return false;
        }
    }
    const std::string text = FileText(run, r.file);
    const std::vector<std::string> lines = MatchingLines(text, r.pattern);
    if (lines.empty()) {
        *why = "no line of " + r.file + " matches /" + r.pattern + "/\n" + Tail(text);
        return false;
    }
    double v = 0;
    if (r.kind == "last") {
        std::smatch m;
        // The search is run again on the last matching line to get its groups; group 1 must be
        // wholly a number.
        std::regex_search(lines.back(), m, std::regex(r.pattern));
        if (!WhollyNumber(m[1].str(), &v)) {
            *why = "'" + m[1].str() + "' of '" + lines.back() + "' is not a number";
            return false;
        }
    } else if (r.kind == "min" || r.kind == "max") {
        bool first = true;
        for (const std::string& line : lines) {
            for (int column : r.columns) {
                double x = 0;
                if (!Column(line, column, &x)) {
                    *why = "no number in word " + std::to_string(column) + " of '" + line + "'";
                    return false;
                }
                // Takes the least or greatest value over every matching line and every listed
                // column together.
                if (first || (r.kind == "min" ? x < v : x > v)) v = x;
                first = false;
            }
        }
    } else {
        const std::vector<std::string> others = MatchingLines(FileText(run, r.other), r.pattern);
        // Lines are paired in order, the k-th match of one file with the k-th of the other, so
        // both files must match equally often.
        if (others.size() != lines.size()) {
            *why = r.file + " has " + std::to_string(lines.size()) + " such lines, " + r.other + " " +
                   std::to_string(others.size());
            return false;
        }
        double largest = 0, low = 0, high = 0;
        bool first = true;
        for (size_t k = 0; k < lines.size(); ++k) {
            for (int column : r.columns) {
                double a = 0, b = 0;
                if (!Column(lines[k], column, &a) || !Column(others[k], column, &b)) {
                    *why = "no number in word " + std::to_string(column) + " of '" + lines[k] + "' or '" + others[k] + "'";
                    return false;
                }
                // v is the largest absolute difference, from 0. The largest magnitude, the low and
                // the high come from the first file only.
                v = std::max(v, std::fabs(a - b));
                largest = std::max(largest, std::fabs(a));
                low = first ? a : std::min(low, a);
                high = first ? a : std::max(high, a);
                first = false;
            }
        }
        // ofmax gives the difference in % of the largest magnitude: a difference of 0.2 with
        // largest 4 gives 5.
        if (r.relative == "ofmax") v = 100.0 * v / largest;
        if (r.relative == "ofrange") v = 100.0 * v / (high - low);
    }
    *value = v * r.factor;
    return true;
}

// The value and the figure are both rounded through AsPrinted to the figure's precision, so figure
// "3.14" accepts 3.1437. On a mismatch the fault shows the value to nine significant digits.
std::string FigureRuns::Check(const ManualFigure& f) {
    const std::string where = "line " + std::to_string(f.line) + " (" + f.page + ", '" + f.printed + "'): ";
    double value = 0;
    std::string why;
    if (!Read(f, &value, &why)) return where + why;
    const std::string got = AsPrinted(value, f.figure);
    if (got != AsPrinted(std::strtod(WithoutCommas(f.figure).c_str(), nullptr), f.figure)) {
        char full[64];
        std::snprintf(full, sizeof full, "%.9g", value);
        return where + "the run " + f.run + " gives " + full + ", printed so " + got + ", not " + f.figure;
    }
    return "";
}
