// The damage table: every input file of the descriptions, damaged in every
// way a disk, a transfer or an editor damages a file, and every field given
// every value that is not one. Each row is refused naming the file (and the
// line, where the damage has one), or is harmless for the reason its file
// gives, and then reads as the undamaged file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/described_file.h"
#include "base/fatal.h"
#include "input/file_descriptions.h"
#include "tests/support/control_text.h"
#include "tests/support/damage_subjects.h"
#include "tests/support/grid_engine.h"

std::vector<DamageSubject>& DamageSubjects() {
    static std::vector<DamageSubject> subjects;
    return subjects;
}

namespace {

struct Reading {
    bool refused = false;
    int status = 0;
    std::string digest;
    std::string log;
};

// What a run makes of `write`'s file: set up, write, read.
Reading ReadDamaged(const DamageSubject& s, const std::function<void()>& write) {
    InProjectDir here;
    Reading r;
    try {
        s.setUp();
    } catch (const RunExit& e) {
        ADD_FAILURE() << s.file << ": the set-up ended the run with " << e.status << "\n" << ReadHere("boogie");
        return r;
    }
    write();
    try {
        r.digest = s.read();
    } catch (const RunExit& e) {
        r.refused = true;
        r.status = e.status;
    }
    r.log = ReadHere("boogie");
    return r;
}

Reading ReadText(const DamageSubject& s, const std::string& text) {
    return ReadDamaged(s, [&] { WriteHere(s.file, text); });
}

FileDescription DescriptionOf(const std::string& file) {
    for (FileDescription& d : AllInputDescriptions()) {
        if (d.file == file) return d;
    }
    return {};
}

// The legal file's records as its description reads them, in the run state
// the file is read in.
std::vector<FileRecord> Records(const DamageSubject& s, FileDescription& d) {
    InProjectDir here;
    s.setUp();
    WriteHere(s.file, s.legal);
    d = DescriptionOf(s.file);
    InputFile in(s.file.c_str());
    return ReadDescribedFile(d, in.get());
}

struct Row {
    std::string kind;
    std::string text;    // the damaged file (unless `write` is given)
    std::function<void()> write;
    long line = 0;       // the line a refusal must name; 0: any line; -1: the file alone
    bool legal = false;  // a value within its field's range: may read
    std::string field;   // the field a refusal must name, when the row damages one
    bool same = false;   // not damage: must read as the undamaged file, in every file
    std::vector<long> alsoLines;  // more lines the refusal must name (an entry given twice)
};

// Whether `log` names line `n` ("line 12", not "line 123").
bool NamesLine(const std::string& log, long n) {
    const std::string words = "line " + std::to_string(n);
    for (size_t at = log.find(words); at != std::string::npos; at = log.find(words, at + 1)) {
        const size_t after = at + words.size();
        if (after >= log.size() || log[after] < '0' || log[after] > '9') return true;
    }
    return false;
}

std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

std::string JoinWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
    return line;
}

// The value words every field is given.
const char* const kValues[] = {"-1",  "0",   "1e300", "-1e300", "99999999999", "nan",
                               "1,5", "0x10", "1.5x", "1e400",  "2147483648",  "-2147483649"};

// The range of a field as the list kept apart from the descriptions holds
// it (tests/fixtures/damage_table/bounds.txt): which values are legal is
// never taken from the description under test, so that a range widened or
// narrowed there fails here until the list is changed too.
struct Bounds {
    double least = 0.0;
    double most = 0.0;
    bool aboveLeast = false;
};

std::string BoundsNumber(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A field of a subject's record, "vegdata 1 | A record | P", subjects of a
// file counted from 1; and the line the list holds for it.
std::string BoundsKey(const std::string& file, int subject, const RecordSpec& r, const FieldSpec& f) {
    return file + " " + std::to_string(subject) + " | " + r.name + " | " + f.name;
}

std::string BoundsLine(const std::string& key, const FieldSpec& f) {
    return key + " | " + BoundsNumber(f.least) + " | " + BoundsNumber(f.most) + " | " +
           (f.aboveLeast ? "above" : "from");
}

const std::map<std::string, Bounds>& ListedBounds() {
    static const std::map<std::string, Bounds> listed = [] {
        std::map<std::string, Bounds> m;
        std::istringstream in(Fixture("damage_table", "bounds.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> parts;
            for (size_t at = 0;;) {
                const size_t bar = line.find(" | ", at);
                parts.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
                if (bar == std::string::npos) break;
                at = bar + 3;
            }
            if (parts.size() != 6) {
                ADD_FAILURE() << "a line of the bounds list is not 'file n | record | field | least | most | from': "
                              << line;
                continue;
            }
            Bounds b;
            b.least = std::strtod(parts[3].c_str(), nullptr);
            b.most = std::strtod(parts[4].c_str(), nullptr);
            b.aboveLeast = parts[5] == "above";
            m[parts[0] + " | " + parts[1] + " | " + parts[2]] = b;
        }
        return m;
    }();
    return listed;
}

// The listed bounds of a field; a field without them, or whose description
// says other bounds, fails (naming the line the list would hold).
std::optional<Bounds> BoundsOf(const std::string& key, const FieldSpec& f) {
    const auto it = ListedBounds().find(key);
    if (it == ListedBounds().end()) {
        ADD_FAILURE() << "no bounds listed for " << key << "; the list would hold:\n" << BoundsLine(key, f);
        return std::nullopt;
    }
    const Bounds& b = it->second;
    EXPECT_TRUE(b.least == f.least && b.most == f.most && b.aboveLeast == f.aboveLeast)
        << "the description's range of " << key << " is not the list's: a range changed must be changed in "
        << "tests/fixtures/damage_table/bounds.txt too; the description says\n" << BoundsLine(key, f);
    return b;
}

bool LegalFor(const FieldSpec& f, const Bounds& b, const std::string& word) {
    double v = 0.0;
    if (f.wordLike()) return true;
    if (f.kind == FieldSpec::Kind::Int) {
        int i = 0;
        if (!WholeInt(word, &i)) return false;
        v = i;
    } else if (!WholeReal(word, &v)) {
        return false;
    }
    return (b.aboveLeast ? v > b.least : v >= b.least) && v <= b.most;
}

std::vector<Row> RowsOf(const DamageSubject& s, int subject) {
    FileDescription d;
    const std::vector<FileRecord> records = Records(s, d);
    std::vector<Row> rows;
    const std::vector<std::string> lines = Lines(s.legal);
    const auto add = [&](std::string kind, std::string text, long line) {
        Row r;
        r.kind = std::move(kind);
        r.text = std::move(text);
        r.line = line;
        rows.push_back(std::move(r));
    };
    const std::string file = s.file;
    add("empty file", "", -1);
    add("only blank lines", "\n  \n\t\n\n", -1);
    Row dir;
    dir.kind = "a directory";
    dir.write = [file] { ::mkdir(file.c_str(), 0755); };
    dir.line = -1;
    rows.push_back(dir);
    Row fifo;
    fifo.kind = "a FIFO";
    fifo.write = [file] { ::mkfifo(file.c_str(), 0644); };
    fifo.line = -1;
    rows.push_back(fifo);
    Row link;
    link.kind = "a dangling link";
    link.write = [file] { (void)::symlink("no-such-file", file.c_str()); };
    link.line = -1;
    rows.push_back(link);
    add("a byte-order mark", "\xEF\xBB\xBF" + s.legal, 0);
    add("only NUL", std::string(64, '\0'), 1);
    add("only 0xFF", std::string(64, '\xFF'), 1);

    // The first line of a record: the one most damages aim at.
    const FileRecord& first = records.at(0);
    const long at = first.line;
    const size_t index = static_cast<size_t>(at - 1);
    auto withLine = [&](const std::string& line) {
        std::vector<std::string> l = lines;
        l.at(index) = line;
        return Join(l);
    };
    const std::string recordLine = lines.at(index);
    add("NUL at a line's start", withLine(std::string(1, '\0') + recordLine), at);
    add("0xFF at a line's start", withLine("\xFF" + recordLine), at);
    add("a control byte at a line's start", withLine("\x01" + recordLine), at);
    // Inside the record's last value.
    std::vector<std::string> w = Words(recordLine);
    const size_t lastWord = first.valueLines.back() == at ? first.valueWords.back() : w.size() - 1;
    auto inside = [&](const std::string& bytes) {
        std::vector<std::string> v = w;
        std::string& word = v.at(lastWord);
        word.insert(word.size() > 1 ? 1 : 0, bytes);
        return withLine(JoinWords(v));
    };
    add("NUL inside a number", inside(std::string(1, '\0')), at);
    add("0xFF inside a number", inside("\xFF"), at);
    add("a control byte inside a number", inside("\x02"), at);
    add("a 200 kB line", withLine(recordLine + " " + std::string(200000, '7')), at);
    {
        std::vector<std::string> l = lines;
        l.insert(l.begin() + static_cast<long>(index), "note " + std::string(300000, 'x'));
        add("a 300 kB comment", Join(l), at);
    }
    {
        std::vector<std::string> v(w.begin(), w.begin() + static_cast<long>(std::max<size_t>(1, lastWord)));
        // A line of one word (a count) is cut inside that word.
        if (w.size() == 1 && w[0].size() > 1) v[0] = w[0].substr(0, w[0].size() / 2);
        add("a line cut in its middle", withLine(JoinWords(v)), at);
    }
    {
        // The last record, cut inside its last value's line.
        const FileRecord& last = records.back();
        const size_t li = static_cast<size_t>(last.valueLines.back() - 1);
        std::vector<std::string> l(lines.begin(), lines.begin() + static_cast<long>(li) + 1);
        std::vector<std::string> lw = Words(l.back());
        lw.resize(std::max<size_t>(1, last.valueWords.back()));
        l.back() = JoinWords(lw);
        std::string text = Join(l);
        text.pop_back();  // no line end: the file stops there
        add("cut inside the last line", text, last.valueLines.back());
    }
    {
        std::vector<std::string> l = lines;
        l.insert(l.begin() + static_cast<long>(index), recordLine);
        add("a line doubled", Join(l), 0);
    }
    {
        std::vector<std::string> l = lines;
        l.erase(l.begin() + static_cast<long>(index));
        // A line that is not there has no line to name: the file is named.
        add("a line deleted", Join(l), -1);
    }
    {
        std::vector<std::string> l = lines;
        if (index + 1 < l.size()) std::swap(l[index], l[index + 1]);
        add("a line swapped with the next", Join(l), 0);
    }
    add("a value too many", withLine(recordLine + " 7"), at);
    {
        std::vector<std::string> v = w;
        if (first.valueLines.back() == at) v.erase(v.begin() + static_cast<long>(lastWord));
        else v.pop_back();
        add("a value too few", withLine(JoinWords(v)), 0);
    }
    {
        std::vector<std::string> v = w;
        v.at(first.valueWords.at(0)) = "word";
        add("a word", withLine(JoinWords(v)), at);
    }
    // The rules of a file's shape, from the description of every file they
    // can apply to. Spaces that show nothing and marks before a record are
    // blanks: the file reads as the undamaged one.
    {
        const FileRecord& last = records.back();
        for (const auto& [kind, bytes] : {std::pair<std::string, std::string>{"a no-break space", "\xC2\xA0"},
                                          {"a byte-order mark", "\xEF\xBB\xBF"},
                                          {"a zero-width space", "\xE2\x80\x8B"}}) {
            for (const FileRecord* r : {&first, &last}) {
                std::vector<std::string> l = lines;
                std::string& text = l.at(static_cast<size_t>(r->line - 1));
                const size_t place = text.find_first_not_of(" \t");
                text.insert(place == std::string::npos ? 0 : place, bytes);
                Row row;
                row.kind = kind + " before the record on line " + std::to_string(r->line);
                row.text = Join(l);
                row.same = true;
                rows.push_back(std::move(row));
            }
        }
        // Between two values, and after a line's last value, they are blanks
        // too: the values read as they do apart.
        for (const FileRecord& r : records) {
            if (r.values.size() < 2 || r.valueLines[0] != r.valueLines[1] || r.valueWords[1] != r.valueWords[0] + 1 ||
                r.fields[0]->kind == FieldSpec::Kind::Word || r.fields[1]->kind == FieldSpec::Kind::Word) {
                continue;
            }
            const size_t li = static_cast<size_t>(r.valueLines[0] - 1);
            const std::vector<std::string> v = Words(lines.at(li));
            std::string joined;
            for (size_t k = 0; k < v.size(); ++k) {
                joined += (k == 0 ? "" : k == r.valueWords[1] ? " \xEF\xBB\xBF" : " ") + v[k];
            }
            for (const auto& [kind, text] :
                 {std::pair<std::string, std::string>{"a byte-order mark beside the blank between two values", joined},
                  {"a direction mark after a line's last value", lines.at(li) + "\xE2\x80\x8E"}}) {
                std::vector<std::string> l = lines;
                l.at(li) = text;
                Row row;
                row.kind = kind + " on line " + std::to_string(li + 1);
                row.text = Join(l);
                row.same = true;
                rows.push_back(std::move(row));
            }
            break;
        }
    }
    // An entry given twice with other values: refused, naming both lines.
    for (const FileRecord& r : records) {
        if (r.spec->names.empty()) continue;
        size_t k = 0;
        while (k < r.values.size() && (std::find(r.spec->names.begin(), r.spec->names.end(), k) != r.spec->names.end() ||
                                       r.fields[k]->wordLike()))
            ++k;
        if (k == r.values.size()) continue;
        // Another value of the field's range.
        const FieldSpec& f = *r.fields[k];
        double other = r.values[k] * 0.5 + (r.values[k] == 0.0 ? 1.0 : 0.0);
        if (!f.inRange(other)) other = std::isfinite(f.most) ? f.most : f.least + 1.0;
        if (!f.inRange(other) || other == r.values[k]) continue;
        std::vector<std::string> l = lines;
        const size_t li = static_cast<size_t>(r.valueLines[k] - 1);
        if (r.lastLine != r.line) continue;  // a record of one line, so that its copy is one too
        std::vector<std::string> v = Words(l.at(li));
        char word[64];
        std::snprintf(word, sizeof word, f.kind == FieldSpec::Kind::Int ? "%.0f" : "%.10g", other);
        v.at(r.valueWords[k]) = word;
        l.insert(l.begin() + static_cast<long>(li) + 1, JoinWords(v));
        Row row;
        row.kind = "the " + r.spec->name + " of line " + std::to_string(r.line) + " given again with another " + f.name;
        row.text = Join(l);
        row.line = r.line + 1;
        row.alsoLines = {r.line};
        rows.push_back(std::move(row));
        break;
    }
    // In a file whose records follow its counts, a line given twice pushes
    // the last one past them: the refusal names the line and its copy. The
    // line is the last of its own (alike to no other), so that the copy is
    // the only repeat.
    if (d.order) {
        for (auto r = records.rbegin(); r != records.rend(); ++r) {
            if (r->spec->head || r->lastLine != r->line) continue;
            const std::string text = lines.at(static_cast<size_t>(r->line - 1));
            if (std::count(lines.begin(), lines.end(), text) != 1) continue;
            std::vector<std::string> l = lines;
            l.insert(l.begin() + r->line, text);
            Row row;
            row.kind = "its last line of its own given twice";
            row.text = Join(l);
            row.alsoLines = {r->line, r->line + 1};
            rows.push_back(std::move(row));
            break;
        }
    }
    // A head that counts one cell more than the file holds.
    for (const FileRecord& r : records) {
        if (!r.spec->head) continue;
        for (size_t k = 0; k < r.values.size(); ++k) {
            if (r.fields[k]->name != "cells" || r.valueLines[k] != r.line) continue;
            std::vector<std::string> l = lines;
            std::vector<std::string> v = Words(l.at(static_cast<size_t>(r.line - 1)));
            v.at(r.valueWords[k]) = std::to_string(r.integer(k) + 1);
            l.at(static_cast<size_t>(r.line - 1)) = JoinWords(v);
            add("the head's cells one more", Join(l), 0);
            break;
        }
        break;
    }
    // An entry left out of a table that its entries fill.
    for (const FileRecord& r : records) {
        if (!r.spec->fillsTable || r.lastLine != r.line) continue;
        std::vector<std::string> l = lines;
        l.erase(l.begin() + (r.line - 1));
        add("an entry left out of its table", Join(l), -1);
        break;
    }
    // The file cut to the records that only set up the others.
    {
        bool setsUp = false, data = false;
        std::vector<std::string> l;
        for (const FileRecord& r : records) {
            (r.spec->setsUp ? setsUp : data) = true;
            if (!r.spec->setsUp) continue;
            for (long k = r.line; k <= r.lastLine; ++k) l.push_back(lines.at(static_cast<size_t>(k - 1)));
        }
        if (setsUp && data) add("its head alone", Join(l), -1);
    }
    // A file there that cannot be read is no missing file.
    {
        Row loop;
        loop.kind = "a link in a loop";
        loop.write = [file] { (void)::symlink(file.c_str(), file.c_str()); };
        loop.line = -1;
        rows.push_back(loop);
        if (::geteuid() != 0) {
            Row closed;
            closed.kind = "a file the run may not read";
            closed.write = [file, text = s.legal] {
                WriteHere(file, text);
                ::chmod(file.c_str(), 0);
            };
            closed.line = -1;
            rows.push_back(closed);
        }
    }
    // Where notes hold no number, a remark around numbers and a record typed
    // with a small or another letter are refused at their line, where they
    // would drop a record without a word.
    if (d.notes && d.numbersOnlyInRecords && first.key() != 0) {
        std::vector<std::string> l = lines;
        l.insert(l.begin() + static_cast<long>(index), "remark 1.5 2.5");
        add("a remark holding numbers", Join(l), at);
        const size_t letter = recordLine.find_first_not_of(" \t");
        for (const char typed : {static_cast<char>(first.key() - 'A' + 'a'), first.key() == 'X' ? 'Y' : 'X'}) {
            std::string line = recordLine;
            line[letter] = typed;
            add(std::string("the record's letter typed as ") + typed, withLine(line), at);
        }
    }
    // Where notes may hold numbers, a record's letter typed small or twice
    // before its values is refused at its line all the same: read as a note,
    // the record would be dropped. (`control` is left to its own scan, which
    // warns of a word that is no data set and names its line.)
    if (d.notes && !d.numbersOnlyInRecords && s.file != "control") {
        for (const FileRecord& r : records) {
            if (r.key() == 0 || r.valueLines.size() < 2 || r.valueLines[1] != r.line) continue;
            const std::string text = lines.at(static_cast<size_t>(r.line - 1));
            const size_t letter = text.find_first_not_of(" \t");
            if (letter == std::string::npos || text[letter] != r.key() || text.compare(letter + 1, 1, " ") != 0) continue;
            std::string small = text;
            small[letter] = static_cast<char>(r.key() - 'A' + 'a');
            std::string twice = text;
            twice.insert(letter, 1, r.key());
            for (const auto& [kind, typed] : {std::pair<std::string, std::string>{"in small type", small},
                                              {"twice", twice}}) {
                std::vector<std::string> l = lines;
                l.at(static_cast<size_t>(r.line - 1)) = typed;
                add("the " + r.spec->name + "'s letter typed " + kind, Join(l), r.line);
            }
            break;
        }
    }
    // Every field of one record of each kind, given every value.
    std::set<const RecordSpec*> seen;
    for (const FileRecord& r : records) {
        if (!seen.insert(r.spec).second) continue;
        for (size_t k = 0; k < r.values.size(); ++k) {
            const FieldSpec& f = *r.fields[k];
            if (f.wordLike()) continue;
            std::string key = BoundsKey(s.file, subject, *r.spec, f);
            // The places of one data set share its name, each with its range.
            for (const FieldSpec* other : r.fields) {
                const bool otherRange =
                    other->least != f.least || other->most != f.most || other->aboveLeast != f.aboveLeast;
                if (other->name == f.name && otherRange) {
                    key += " (value " + std::to_string(k + 1) + ")";
                    break;
                }
            }
            const std::optional<Bounds> bounds = BoundsOf(key, f);
            if (!bounds) continue;
            const size_t li = static_cast<size_t>(r.valueLines[k] - 1);
            for (const char* value : kValues) {
                std::vector<std::string> l = lines;
                std::vector<std::string> v = Words(l.at(li));
                v.at(r.valueWords[k]) = value;
                l.at(li) = JoinWords(v);
                Row row;
                row.kind = r.spec->name + " " + f.name + " (value " + std::to_string(k + 1) + ") = " + value;
                row.text = Join(l);
                row.line = r.valueLines[k];
                row.legal = LegalFor(f, *bounds, value);
                row.field = f.name;
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

// The files of the table, one test each (so that each keeps within a test's
// time); the first test holds the list to the descriptions.
const char* const kFiles[] = {"timei",    "cyclic",  "inflow", "inspace", "geodata",  "bedrough",
                              "interpol", "vegdata", "koomin", "koomink", "bedangle", "koordina",
                              "wlinit",   "compres", "con2res", "fracres", "control",
                              "unstruc",  "alpha1",
                              "result",   "bedres"};

const DamageSubject* SubjectOf(const std::string& file) {
    for (const DamageSubject& s : DamageSubjects()) {
        if (s.file == file) return &s;
    }
    return nullptr;
}

TEST(DamageTable, EveryDescribedFileHasItsRows) {
    std::set<std::string> listed(std::begin(kFiles), std::end(kFiles));
    for (const FileDescription& d : AllInputDescriptions()) {
        EXPECT_TRUE(listed.count(d.file)) << "'" << d.file << "' has a description and no place in the damage table";
        EXPECT_NE(SubjectOf(d.file), nullptr) << "'" << d.file << "' has a description and no rows in the damage table";
    }
}

class DamageRows : public ::testing::TestWithParam<const char*> {};

TEST_P(DamageRows, EachIsRefusedOrHarmless) {
    ASSERT_NE(SubjectOf(GetParam()), nullptr) << "no rows for '" << GetParam() << "'";
    // A file whose records exclude each other in one run (a fixed profile or
    // one in time) has a subject for each run state.
    int subject = 0;
    for (const DamageSubject& s : DamageSubjects()) {
        if (s.file != GetParam()) continue;
        ++subject;
        SCOPED_TRACE(s.file + ": " + s.legal.substr(0, 40));
        const Reading legal = ReadText(s, s.legal);
        ASSERT_FALSE(legal.refused) << "the legal '" << s.file << "' is refused:\n" << legal.log;
        std::set<std::string> kinds;
        for (const Row& row : RowsOf(s, subject)) {
            SCOPED_TRACE(row.kind);
            kinds.insert(row.kind);
            const Reading got = row.write ? ReadDamaged(s, row.write) : ReadText(s, row.text);
            if (row.same) {
                EXPECT_FALSE(got.refused) << "refused:\n" << got.log;
                EXPECT_EQ(got.digest, legal.digest);
                continue;
            }
            const auto harmless = s.harmless.find(row.kind);
            if (harmless != s.harmless.end()) {
                EXPECT_FALSE(got.refused) << "listed as harmless (" << harmless->second << ") but refused:\n" << got.log;
                if (harmless->second.rfind("same: ", 0) == 0) {
                    EXPECT_EQ(got.digest, legal.digest);
                }
                continue;
            }
            if (row.legal && !got.refused) continue;
            ASSERT_TRUE(got.refused) << "the damage was taken:\n" << got.log << "\nread:\n" << got.digest;
            EXPECT_NE(got.status, 0);
            EXPECT_NE(got.status, 1);
            EXPECT_NE(got.log.find("'" + s.file + "'"), std::string::npos) << "the refusal names no file:\n" << got.log;
            // A value within its field's range that a rule across the file
            // refuses (a node left out by it) may have no line of its own.
            if (row.line > 0 && !row.legal) {
                EXPECT_NE(got.log.find("at line " + std::to_string(row.line)), std::string::npos)
                    << "the refusal names not line " << row.line << ":\n" << got.log;
            } else if (row.line == 0) {
                EXPECT_NE(got.log.find("at line "), std::string::npos) << "the refusal names no line:\n" << got.log;
            }
            for (const long also : row.alsoLines) {
                EXPECT_TRUE(NamesLine(got.log, also)) << "the refusal names not line " << also << " too:\n" << got.log;
            }
            if (!row.field.empty() && !row.legal) {
                EXPECT_NE(got.log.find(row.field), std::string::npos) << "the refusal names not the field:\n" << got.log;
            }
        }
        // A harmless entry for a damage the table does not make is a stale reason.
        for (const auto& [kind, reason] : s.harmless) EXPECT_TRUE(kinds.count(kind)) << "no row '" << kind << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamageRows, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
