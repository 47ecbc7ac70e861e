/*
 * Reads and writes text files whose layout is given as data: a FileDescription lists RecordSpecs,
 * and each RecordSpec lists FieldSpecs with a kind, a range and a unit. DescribedReader turns the
 * file into lines, each line into words, and the words into FileRecords. next() picks a record by
 * its key letter or word, or else by its place. readValues and readField take and check each
 * value, then afterRecord or closeRecord judge what follows it, and noteEntry and atEnd check
 * named entries for clashes and gaps. The reader's shared state is the current line's words, the
 * position at_ in them and a single pushed-back word, and every refusal goes through
 * RefuseDescribedFile. WriteDescribedRecord writes a record the other way with the same specs.
 */
#include "base/described_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "base/fatal.h"
#include "base/log.h"
#include "base/status.h"

namespace {

// %.10g keeps at most ten significant digits and drops trailing zeros, so 2.50 prints as "2.5",
// 3.0 as "3" and 1e20 as "1e+20".
std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// A word as a message may show it: a 200 kB word is cut, bytes that are no
// text are shown in hex.
std::string Shown(std::string_view word) {
    // A word of 41 bytes or more shows its first 40 bytes followed by "...".
    constexpr size_t kLongest = 40;
    if (word.size() <= kLongest) return ShownBytes(word);
    return ShownBytes(word.substr(0, kLongest)) + "...";
}

// The value number is 1-based: index 0 reads "(value 1)".
std::string FieldWords(const RecordSpec& spec, const FieldSpec& field, size_t index) {
    std::string text = "the " + spec.name + "'s " + field.name;
    text += " (value " + std::to_string(index + 1) + ")";
    return text;
}

// The words of a line between blanks, with each of `own` a word of its own
// wherever it stands.
void SplitLineWords(std::string_view line, const std::string& own, std::vector<std::string_view>& words) {
    // With no characters to split on, the plain split does the work.
    if (own.empty()) {
        SplitWords(line, words);
        return;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto alone = [&own](char c) { return own.find(c) != std::string::npos; };
    // Each character of `own` becomes a word of one byte. For example, with own "()" the line "a(b
    // c)" gives "a", "(", "b", "c", ")". The words are views into `line` and live only as long as
    // its text.
    size_t k = 0;
    while (k < line.size()) {
        if (blank(line[k])) {
            ++k;
        } else if (alone(line[k])) {
            words.push_back(line.substr(k++, 1));
        } else {
            const size_t start = k;
            while (k < line.size() && !blank(line[k]) && !alone(line[k])) ++k;
            words.push_back(line.substr(start, k - start));
        }
    }
}

// ASCII letters only; bytes above 0x7F never count.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A word of a note that is a value: wholly a number. Words that only start
// like one ("2013:", "3rd") or hold one ("A2") are text.
bool HoldsNumber(std::string_view word) {
    // The parsed value is thrown away; only whether the whole word parses matters.
    double v = 0.0;
    return WholeReal(word, &v);
}

// Looser than HoldsNumber: "3rd" and damaged numbers count, which is enough to tell a record gone
// astray from a note.
bool LikeNumber(std::string_view word) { return StartsLikeNumber(word) || DamagedNumber(word); }

// For a literal field the words come from rangeWords. Otherwise they are kind, then range, then
// unit: an Int field from 1 to 12 with unit "month" gives "a whole number from 1 to 12 (month)".
std::string Expected(const FieldSpec& field) {
    if (!field.literal.empty()) return field.rangeWords;
    std::string text = field.kind == FieldSpec::Kind::Int ? "a whole number" : "a number";
    const std::string range = field.rangeText();
    if (!range.empty()) text += " " + range;
    if (!field.unit.empty()) text += " (" + field.unit + ")";
    return text;
}

}  // namespace

// The parameter order (name, least, most, unit) differs from RealField's (name, unit, least,
// most).
FieldSpec IntField(std::string name, double least, double most, std::string unit) {
    FieldSpec f;
    f.name = std::move(name);
    f.kind = FieldSpec::Kind::Int;
    f.unit = std::move(unit);
    f.least = least;
    f.most = most;
    return f;
}

// The kind is left at FieldSpec's default. aboveLeast makes the lower bound exclusive in inRange
// and rangeText.
FieldSpec RealField(std::string name, std::string unit, double least, double most, bool aboveLeast) {
    FieldSpec f;
    f.name = std::move(name);
    f.unit = std::move(unit);
    f.least = least;
    f.most = most;
    f.aboveLeast = aboveLeast;
    return f;
}

FieldSpec WordField(std::string name) {
    FieldSpec f;
    f.name = std::move(name);
    f.kind = FieldSpec::Kind::Word;
    return f;
}

// rangeWords is built from `word` before `word` is moved into literal. The format is what the
// writer prints in place of this field, and the field takes no value there.
FieldSpec LiteralField(std::string name, std::string word, std::string format) {
    FieldSpec f = WordField(std::move(name));
    f.rangeWords = "the word '" + word + "'";
    f.literal = std::move(word);
    f.format = std::move(format);
    return f;
}

RecordSpec Record(char key, std::string name, std::vector<FieldSpec> fields, bool spansLines) {
    RecordSpec r;
    r.key = key;
    r.name = std::move(name);
    r.fields = std::move(fields);
    r.spansLines = spansLines;
    return r;
}

// The status is the exit status RefuseDescribedFile uses when a refusal gives none of its own.
FileDescription Description(std::string file, int status, std::vector<RecordSpec> records) {
    FileDescription d;
    d.file = std::move(file);
    d.status = status;
    d.records = std::move(records);
    return d;
}

// Infinite bounds mean no bound. For example, least 0 and most 1 with aboveLeast give "above 0 and
// up to 1"; least 0 alone gives "of at least 0"; no finite bound gives the empty string.
std::string FieldSpec::rangeText() const {
    if (!rangeWords.empty()) return rangeWords;
    const bool low = std::isfinite(least);
    const bool high = std::isfinite(most);
    if (low && high) return (aboveLeast ? "above " + Number(least) + " and up to " : "from " + Number(least) + " to ") + Number(most);
    if (low) return (aboveLeast ? "above " : "of at least ") + Number(least);
    if (high) return "of at most " + Number(most);
    return "";
}

// The lower test is written as a negation, so a NaN fails it and is out of range. An infinite
// `most` admits every finite value.
bool FieldSpec::inRange(double v) const {
    if (aboveLeast ? !(v > least) : !(v >= least)) return false;
    return v <= most;
}

// Checks UTF-8 byte by byte. On failure *bad is the index of the lead byte of the faulty sequence,
// so `bad` must point somewhere whenever the bytes may fail. ASCII passes one byte at a time.
bool IsText(std::string_view bytes, size_t* bad) {
    size_t k = 0;
    while (k < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        size_t follow = 0;
        unsigned least = 0;
        unsigned code = 0;
        if (b < 0x80) {
            ++k;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            follow = 1, least = 0x80, code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            follow = 2, least = 0x800, code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            follow = 3, least = 0x10000, code = b & 0x07;
        } else {
            *bad = k;
            return false;
        }
        // All `follow` continuation bytes must lie inside the buffer. A three-byte lead two bytes
        // from the end gives k+2 >= size and is refused.
        if (k + follow >= bytes.size()) {
            *bad = k;
            return false;
        }
        for (size_t f = 1; f <= follow; ++f) {
            const auto c = static_cast<unsigned char>(bytes[k + f]);
            if ((c & 0xC0) != 0x80) {
                *bad = k;
                return false;
            }
            // Six bits come from each continuation byte. For C3 A9: 0x03 << 6 | 0x29 = 0xE9, which
            // is above least 0x80 and so accepted.
            code = (code << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are no text.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            *bad = k;
            return false;
        }
        k += follow + 1;
    }
    return true;
}

// The entries a file gave: for each its line and its values' digest, by
// its kind, its set (the T lines before it) and its names.
struct DescribedReader::Entries {
    // `kind` is the first record sharing the record's entry name, so different records that give
    // one entry collide on purpose. Up to three name values are kept; missing ones stay 0.
    struct Key {
        const RecordSpec* kind;  // the first record of its `entry`
        long set;
        std::array<double, 3> names;
        bool operator==(const Key& o) const { return kind == o.kind && set == o.set && names == o.names; }
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            // The set is mixed in by multiplying with a fixed odd constant, and each name is
            // folded in by xor and multiply. Keys equal under operator== hash equally.
            uint64_t h = std::hash<const void*>()(k.kind) ^ (static_cast<uint64_t>(k.set) * 0x9E3779B97F4A7C15ULL);
            for (const double v : k.names) h = (h ^ std::hash<double>()(v)) * 0x100000001B3ULL;
            return static_cast<size_t>(h);
        }
    };
    // The line where the key was first given, and the digest of that line's values, to compare
    // later repeats against.
    struct Given {
        long line;
        uint64_t digest;
    };
    std::unordered_map<Key, Given, Hash> given;
    // Counts the newSet records read so far; the count is part of each key, so entries in
    // different sets never clash.
    long set = 0;
};

namespace {

// The digest of a record's values and words, to tell a repeat from another
// entry of the same names.
uint64_t ValuesDigest(const FileRecord& r) {
    // Word-like fields are folded by their text and others by their parsed value. So "1.0" and "1"
    // in a numeric field digest alike, while the same two words in a word field differ.
    uint64_t h = 0xCBF29CE484222325ULL;
    for (size_t k = 0; k < r.values.size(); ++k) {
        const bool word = r.fields[k]->wordLike();
        const size_t v = word ? std::hash<std::string>()(r.words[k]) : std::hash<double>()(r.values[k]);
        h = (h ^ v) * 0x100000001B3ULL;
    }
    return h;
}

// %.10g prints whole values without a point: 3.0 gives "3".
std::string Whole(double v) { return Number(v); }

// "i 3, j 4": an entry by its names.
std::string EntryWords(const RecordSpec& spec, const std::array<double, 3>& names) {
    std::string text;
    for (size_t n = 0; n < spec.names.size() && n < names.size(); ++n) {
        if (!text.empty()) text += ", ";
        text += spec.fields.at(spec.names[n]).name + " " + Whole(names[n]);
    }
    return text;
}

}  // namespace

// The order callback is asked with count 0 and an empty record for the first due record. Entries
// are allocated only if some record has names, so files without named records skip all entry
// bookkeeping.
DescribedReader::DescribedReader(const FileDescription& description, FILE* fp)
    : description_(description), lines_(fp, description.file, 0, description.longestLine) {
    if (description_.order) due_ = description_.order(description_, 0, FileRecord{});
    for (const RecordSpec& spec : description_.records) {
        if (!spec.names.empty() && !entries_) entries_ = std::make_shared<Entries>();
    }
}

void DescribedReader::noteEntry(const FileRecord& record) {
    const RecordSpec& spec = *record.spec;
    // Any record that does not only set up marks the file as holding data; atEnd checks this flag.
    if (!spec.setsUp) data_ = true;
    if (!entries_) return;
    // The set is counted before the key is built, so a newSet record belongs to the set it opens.
    if (spec.newSet) ++entries_->set;
    if (spec.names.empty()) return;
    Entries::Key key{&spec, entries_->set, {0.0, 0.0, 0.0}};
    if (!spec.entry.empty()) {
        for (const RecordSpec& r : description_.records) {
            if (r.entry == spec.entry) {
                key.kind = &r;
                break;
            }
        }
    }
    // A name index past the values read leaves that name at 0.
    for (size_t n = 0; n < spec.names.size() && n < key.names.size(); ++n) {
        if (spec.names[n] < record.values.size()) key.names[n] = record.values[spec.names[n]];
    }
    const uint64_t digest = ValuesDigest(record);
    const auto [at, fresh] = entries_->given.try_emplace(key, Entries::Given{record.line, digest});
    // The same line again reads as it did once.
    if (fresh || at->second.digest == digest) return;
    const std::string first = std::to_string(at->second.line);
    const std::string what =
        spec.entry.empty()
            ? "is given twice, at line " + first + " and at line " + std::to_string(record.line) + ", with other values"
            : "gives " + spec.entry + " that line " + first + " gave too, with other values";
    refuseIn(&spec, nullptr, record.line,
             "the " + spec.name + " of " + EntryWords(spec, key.names) + " " + what +
                 ": which of the two is meant is not known");
}

void DescribedReader::passOver(const FileRecord& record, const std::string& why) {
    // Only the first passed-over line is logged in full; the rest are counted and summed up in
    // atEnd.
    if (passedOver_++ == 0) {
        firstPassedOver_ = record.line;
        LogAppend("Warning: line %ld of '%s' is passed over: the %s gives %s\n", record.line, description_.file.c_str(),
                  record.spec->name.c_str(), why.c_str());
    }
}

// At the file's described end: the rules over the whole file.
void DescribedReader::atEnd() {
    if (passedOver_ > 1) {
        // With three lines passed over this reads "2 more lines like line N".
        LogAppend("Warning: '%s' has %ld more %s like line %ld, passed over as it is\n", description_.file.c_str(),
                  passedOver_ - 1, passedOver_ == 2 ? "line" : "lines", firstPassedOver_);
    }
    // A file with no records at all is judged in next() through needsRecord; this catches a file
    // whose records all only set up.
    if (count_ > 0 && !data_) {
        std::string data;
        for (const RecordSpec& r : description_.records) {
            if (r.setsUp) continue;
            if (!data.empty()) data += " or ";
            data += r.name;
        }
        refuseAt(0, "it holds no " + data + ", only what sets them up: a file cut to its head would turn its data off "
                    "without a word");
    }
    if (!entries_) return;
    for (const RecordSpec& spec : description_.records) {
        // Only table-filling kinds with one to three names are checked for gaps.
        if (!spec.fillsTable || spec.names.empty() || spec.names.size() > 3) continue;
        // The span of each name over the entries of this kind.
        std::array<double, 3> least{}, most{};
        for (size_t n = 0; n < spec.names.size(); ++n) {
            least[n] = std::numeric_limits<double>::infinity();
            most[n] = -std::numeric_limits<double>::infinity();
        }
        // Collects this kind's entries and, per name, the least and most value given.
        std::unordered_map<Entries::Key, Entries::Given, Entries::Hash> table;
        for (const auto& [key, given] : entries_->given) {
            if (key.kind != &spec) continue;
            table.emplace(key, given);
            for (size_t n = 0; n < spec.names.size(); ++n) {
                least[n] = std::min(least[n], key.names[n]);
                most[n] = std::max(most[n], key.names[n]);
            }
        }
        if (table.empty()) continue;
        double cells = 1.0;
        for (size_t n = 0; n < spec.names.size(); ++n) {
            const FieldSpec& f = spec.fields.at(spec.names[n]);
            // Only the upper end is widened, to the field's own finite most. If i may reach 4 but
            // the entries stop at 3, the span still runs to 4, so a table cut before its last rows
            // is caught.
            if (std::isfinite(f.most)) most[n] = std::max(most[n], f.most);
            cells *= most[n] - least[n] + 1.0;
        }
        // The cells are the product of the spans: i from 1 to 3 and j from 1 to 2 give 6 cells.
        // With all 6 given nothing is missing; with 5 the search below runs.
        if (cells <= static_cast<double>(table.size())) continue;
        // The first entry left out, in the order of the names, and the line
        // of the one given before it.
        std::array<double, 3> at = least;
        long before = 0;
        std::array<double, 3> beforeNames{};
        // Walks the cells like an odometer, the last name turning fastest: (1,1), (1,2), (2,1)...
        // It stops at the first cell missing from the table and remembers the line of the cell
        // found just before it.
        while (true) {
            const Entries::Key key{&spec, table.begin()->first.set, at};
            const auto found = table.find(key);
            if (found == table.end()) break;
            before = found->second.line;
            beforeNames = at;
            size_t n = spec.names.size();
            while (n-- > 0) {
                if (at[n] < most[n]) {
                    at[n] += 1.0;
                    break;
                }
                at[n] = least[n];
            }
        }
        std::string span;
        for (size_t n = 0; n < spec.names.size(); ++n) {
            if (!span.empty()) span += " and ";
            span += spec.fields.at(spec.names[n]).name + " " + Whole(least[n]) + " to " + Whole(most[n]);
        }
        std::string what = "the " + spec.name + " of " + EntryWords(spec, at) + " is not given: the table runs over " +
                            span + " (" + Whole(cells) + " lines), and what it leaves out would read as nothing";
        if (before > 0) what += "; it is due after line " + std::to_string(before) + " (" + EntryWords(spec, beforeNames) + ")";
        refuseAt(0, what);
    }
}

// Returns false at the file's end and from then on, since fileEnded_ stays set. Lines without
// words, head lines and lines before dataStart finds the data are skipped.
bool DescribedReader::fillLine() {
    if (fileEnded_) return false;
    while (true) {
        if (endsAfterLine_ || !lines_.next(text_)) {
            // A control byte or an endless line: the file's own refusal, so
            // that it reports what was read before.
            if (!endsAfterLine_ && !lines_.fault().empty()) refuseAt(lines_.line(), lines_.fault());
            fileEnded_ = true;
            return false;
        }
        line_ = lines_.line();
        if (line_ <= description_.headLines) continue;
        size_t bad = 0;
        // With byteFFEnds, an 0xFF where the text first fails ends the data. onlyBlankFollows
        // reads the rest of the file and recomputes the byte's place from text_, so it must run
        // before the line is cut there. The next call then ends the file.
        if (!IsText(text_, &bad) && description_.byteFFEnds && text_[bad] == '\xFF') {
            const long at = line_;
            if (!onlyBlankFollows()) refuseAt(at, ByteFFFault(bad));
            text_.resize(bad);
            endsAfterLine_ = true;
        }
        // Any other byte that is not text is refused. A line cut at 0xFF passes here, since its
        // bytes before the cut are text.
        if (!IsText(text_, &bad)) refuseAt(line_, NotTextFault(text_, bad));
        size_t from = 0;
        if (!dataStarted_) {
            if (description_.dataStart) {
                // Only the first data line is cut at dataStart's offset; an offset past the line's
                // end is clamped, which leaves no words.
                from = description_.dataStart(text_);
                if (from == std::string::npos) continue;  // a line of the head
                from = std::min(from, text_.size());
            }
            dataStarted_ = true;
        }
        lineWords_.clear();
        // The words are views into text_ and stay valid only until the next line is read into it.
        SplitLineWords(std::string_view(text_).substr(from), description_.ownWords, lineWords_);
        at_ = 0;
        if (!lineWords_.empty()) return true;
    }
}

// After a byte 0xFF on the current line: whether the rest of the line and
// every line after it are blank (the lines are read to the end).
bool DescribedReader::onlyBlankFollows() {
    // The line reader's fault counts as something other than blank, so a damaged tail is not taken
    // as an end.
    size_t bad = 0;
    IsText(text_, &bad);
    if (text_.find_first_not_of(" \t\r", bad + 1) != std::string::npos) return false;
    std::string rest;
    while (lines_.next(rest)) {
        if (rest.find_first_not_of(" \t\r") != std::string::npos) return false;
    }
    return lines_.fault().empty();
}

// The pushed-back word comes first. Otherwise lines are read until one has words, so the word may
// come from a later line than the one before it.
bool DescribedReader::nextWord(std::string_view& word, long& line) {
    if (pending_) {
        pending_ = false;
        word = pendingWord_;
        line = pendingLine_;
        return true;
    }
    while (at_ >= lineWords_.size()) {
        if (!fillLine()) return false;
    }
    word = lineWords_[at_++];
    line = line_;
    return true;
}

void DescribedReader::pushBack(std::string_view word, long line) {
    // One slot only: a second pushBack before a nextWord replaces the first. The word is copied,
    // since it may come from storage that is about to change, and its place is the word just
    // taken, at_ - 1.
    pendingAt_ = at_ > 0 ? at_ - 1 : 0;
    pendingWord_ = std::string(word);
    pendingLine_ = line;
    pending_ = true;
}

// The records are tried in order and the first match wins. A keyWord must equal the whole word. A
// key letter must start it, and the rest is its glued first value: "M2.5" matches M with rest
// "2.5", while "Mars" does not.
const RecordSpec* DescribedReader::keyed(std::string_view word, std::string_view& rest) const {
    if (word.empty()) return nullptr;
    for (const RecordSpec& spec : description_.records) {
        if (!spec.keyWord.empty()) {
            if (word != spec.keyWord) continue;
            rest = {};
            return &spec;
        }
        if (spec.key == 0 || word[0] != spec.key) continue;
        rest = word.substr(1);
        // The letter alone, or standing against its first value as the old
        // scans took it ("M2.5").
        if (rest.empty() && spec.numberFollows && !numberAfter(word)) continue;
        if (rest.empty() || StartsLikeNumber(rest) || DamagedNumber(rest)) return &spec;
    }
    return nullptr;
}

// Whether a number, or a damaged one, follows `word` (a word of the current
// line) on its line.
bool DescribedReader::numberAfter(std::string_view word) const {
    // Matches by data pointer, so `word` must be a view into the current line's words; a copy of
    // the word never matches.
    for (size_t k = 0; k + 1 < lineWords_.size(); ++k) {
        if (lineWords_[k].data() != word.data()) continue;
        return StartsLikeNumber(lineWords_[k + 1]) || DamagedNumber(lineWords_[k + 1]);
    }
    return false;
}

// For a value that may be left off: whether the record goes on with it.
bool DescribedReader::valueFollows(const RecordSpec& spec, const FieldSpec& field) {
    // Word fields always go on. Numeric ones go on only before a word that starts like a number.
    // Pulling the next line in moves the reader onto it.
    std::string_view word;
    if (pending_) {
        word = pendingWord_;
    } else {
        if (at_ >= lineWords_.size()) {
            // Over the next line only numbers go on, and only where the
            // record may span lines.
            if (!spec.spansLines || field.wordLike() || !fillLine()) return false;
        }
        word = lineWords_[at_];
    }
    return field.wordLike() || StartsLikeNumber(word) || DamagedNumber(word);
}

const RecordSpec* DescribedReader::positional() const {
    // With an order callback its choice rules. Otherwise a head record comes first, and after it
    // the unkeyed records take turns by their inTurn counts, a negative count taken as 0. With A
    // at 1 and B at 3, placed 0 gives A, placed 1 to 3 give B, and placed 4 gives none.
    if (description_.order) return due_;
    if (count_ == 0) {
        for (const RecordSpec& spec : description_.records) {
            if (spec.key == 0 && spec.keyWord.empty() && spec.head) return &spec;
        }
    }
    long before = 0;
    for (const RecordSpec& spec : description_.records) {
        if (spec.key != 0 || !spec.keyWord.empty() || spec.head) continue;
        if (!spec.inTurn) return &spec;
        before += std::max(spec.inTurn(), 0L);
        if (placed_ < before) return &spec;
    }
    return nullptr;
}

void DescribedReader::refuseAt(long line, const std::string& what, int status) const {
    // Names the record and field being read, so the refusal can point at them.
    refuseIn(reading_, readingField_, line, what, status);
}

void DescribedReader::refuseIn(const RecordSpec* record, const FieldSpec* field, long line, const std::string& what,
                               int status) const {
    RefuseDescribedFile(description_, record, field, line, what, status);
}

// The byte is 1-based and shown in hex: 0xFE at index 0 reads "byte 1 of the line (\xFE) is not
// text".
std::string NotTextFault(std::string_view line, size_t bad) {
    char what[128];
    std::snprintf(what, sizeof what, "byte %zu of the line (\\x%02X) is not text", bad + 1,
                  static_cast<unsigned>(static_cast<unsigned char>(line[bad])));
    return what;
}

std::string ByteFFFault(size_t bad) {
    return "byte " + std::to_string(bad + 1) + " of the line (\\xFF) ends the data, and more than blanks follow it";
}

std::string TooFewValues(const RecordSpec& spec, const FieldSpec& field, size_t index, const std::string& where) {
    return "the " + spec.name + " holds too few values: " + where + " before its " + field.name + " (value " +
           std::to_string(index + 1) + "), " + Expected(field);
}

void RefuseDescribedFile(const FileDescription& description, const RecordSpec* record, const FieldSpec* field,
                         long line, const std::string& what, int status) {
    // The description's own refuse callback sees the fault first, then the status text is set. A
    // status of 0 means the description's status, and a line of 0 or below leaves the line out of
    // the message.
    if (description.refuse) description.refuse(record, field, line, what);
    SetStatusText(" Error reading %s file ", description.file.c_str());
    const int end = status != 0 ? status : description.status;
    if (line > 0) {
        FailWithLog(end, "Error reading the '%s' file at line %ld: %s\n", description.file.c_str(), line, what.c_str());
    }
    FailWithLog(end, "Error reading the '%s' file: %s\n", description.file.c_str(), what.c_str());
}

std::string FieldFault(const RecordSpec& spec, const FieldSpec& field, size_t index, std::string_view word,
                       double* value) {
    // Returns an empty string for a good word; *value is written even when it is not. Int words go
    // through an int, so their value is always whole.
    double v = 0.0;
    bool whole = false;
    if (field.kind == FieldSpec::Kind::Int) {
        int n = 0;
        whole = WholeInt(word, &n);
        v = n;
    } else if (field.kind == FieldSpec::Kind::Real) {
        whole = WholeReal(word, &v);
    } else {
        // A word field takes any word unless it has a literal, which must match exactly.
        whole = field.literal.empty() || word == field.literal;
    }
    if (value) *value = v;
    if (!whole && !field.literal.empty()) {
        return FieldWords(spec, field, index) + " must be " + field.rangeWords + "; it is '" + Shown(word) + "'";
    }
    if (!whole) return FieldWords(spec, field, index) + " must be " + Expected(field) + "; it is '" + Shown(word) + "'";
    // keptOutside fields skip the range check, as do word fields.
    if (!field.wordLike() && !field.keptOutside && !field.inRange(v)) {
        return FieldWords(spec, field, index) + " must be " + Expected(field) + "; it is " + Shown(word);
    }
    return {};
}

void DescribedReader::refuseWord(long line, const std::string& what) const { refuseAt(line, what); }

void DescribedReader::refuseValue(const FileRecord& record, size_t k, const std::string& what, int status) const {
    // Falls back where the record is short: with no field the record's name, with no word
    // "missing", and with no line of its own the record's first line.
    const FieldSpec* field = k < record.fields.size() ? record.fields[k] : nullptr;
    std::string text = field ? FieldWords(*record.spec, *field, k) : "the " + record.spec->name;
    text += " is " + (k < record.words.size() ? Shown(record.words[k]) : std::string("missing")) + ": " + what;
    refuseIn(record.spec, field, k < record.valueLines.size() ? record.valueLines[k] : record.line, text, status);
}

bool DescribedReader::readField(FileRecord& record, const FieldSpec& field, size_t index) {
    const RecordSpec& spec = *record.spec;
    readingField_ = &field;
    std::string_view word;
    long line = 0;
    // A record that may not span lines takes its values only from its own line.
    const bool sameLineOnly = !spec.spansLines;
    bool have = false;
    // The place of the word on its line; a value glued to its record's
    // letter shares the letter's place.
    const bool fromPending = pending_;
    if (pending_) {
        have = nextWord(word, line);
    } else if (at_ < lineWords_.size()) {
        have = nextWord(word, line);
    } else if (!sameLineOnly) {
        have = nextWord(word, line);
    }
    // Reaching here means the line ended or the file did: the record is cut. A bracketed list is
    // named at its last line, where the file stopped.
    if (!have) {
        if (sameLineOnly || fileEnded_) {
            const char* where = fileEnded_ && !sameLineOnly ? "the file ends inside it" : "its line ends";
            // A bracketed list runs over many lines: it is named where the
            // file stops, not where it opened.
            refuseAt(sameLineOnly || spec.closes != 0 ? record.lastLine : record.line,
                     TooFewValues(spec, field, index, where), field.status);
        }
        return false;
    }
    // A word that was pushed back keeps the place it had on its line, so a value glued to its
    // record's letter counts as its line's first word.
    const size_t wordAt = fromPending ? pendingAt_ : at_ - 1;
    // A record's letter where a value is due: the record before it is cut.
    // Inside a line a word field may hold such a letter (an item named by
    // it); at a line's start the letter opens the next record.
    std::string_view rest;
    const bool mayHoldLetter = field.wordLike() && (fromPending || wordAt > 0);
    // At a line's start a key word means the next record began and this one lacks values. It is
    // named at the line that ended early, not at the new record.
    if (!mayHoldLetter && !StartsLikeNumber(word) && !DamagedNumber(word) && keyed(word, rest) != nullptr) {
        // Named at the line that ends too early, where the value is missing.
        refuseAt(record.lastLine,
                 TooFewValues(spec, field, index, "the next record, on line " + std::to_string(line) + ", starts"),
                 field.status);
    }
    // A lone closing character where a value is due: the list closed too soon.
    if (spec.closes != 0 && word.size() == 1 && word[0] == spec.closes) {
        refuseAt(line,
                 "the " + spec.name + " closes after " + std::to_string(index) + (index == 1 ? " value" : " values") +
                     ", where its " + field.name +
                     " (value " + std::to_string(index + 1) + ") is due, " + Expected(field),
                 field.status);
    }
    double value = 0.0;
    // lastLine moves before the check, so a later too-few-values refusal names the line of the
    // last value read.
    record.lastLine = line;
    const std::string fault = FieldFault(spec, field, index, word, &value);
    if (!fault.empty()) refuseAt(line, fault, field.status);
    // The five vectors stay parallel, each taking exactly one entry per value.
    record.values.push_back(value);
    record.words.emplace_back(word);
    record.fields.push_back(&field);
    record.valueLines.push_back(line);
    record.valueWords.push_back(wordAt);
    return true;
}

void DescribedReader::readValues(FileRecord& record, const RecordSpec& spec, std::string_view first, long firstLine) {
    // Cleared, not replaced: the vectors keep their room from record to
    // record, as a file is read again at every step of some runs.
    record.spec = &spec;
    record.values.clear();
    record.words.clear();
    record.fields.clear();
    record.valueLines.clear();
    record.valueWords.clear();
    reading_ = &spec;
    readingField_ = nullptr;
    record.line = record.lastLine = firstLine;
    // A glued first value ("2.5" of "M2.5") is pushed back so readField takes it first.
    if (!first.empty()) pushBack(first, firstLine);
    size_t index = 0;
    // A field to the line's end takes the words its line still holds.
    const auto lineHoldsMore = [this] { return pending_ || at_ < lineWords_.size(); };
    if (spec.next) {
        // The next callback picks each field from the values so far until it returns null. Past
        // leastValues a missing value ends the record quietly; before it readField refuses.
        for (const FieldSpec* f = spec.next(record); f != nullptr; f = spec.next(record)) {
            if (f->toLineEnd && !lineHoldsMore()) break;
            if (index >= spec.leastValues && !valueFollows(spec, *f)) return;
            readField(record, *f, index++);
        }
        return;
    }
    for (const FieldSpec& field : spec.fields) {
        if (field.toLineEnd) {
            while (lineHoldsMore()) readField(record, field, index++);
            continue;
        }
        // The repeat callback sees the values read so far, so a count read earlier can size a
        // list.
        const int times = field.repeat ? field.repeat(record) : 1;
        for (int t = 0; t < times; ++t) {
            if (index >= spec.leastValues && !valueFollows(spec, field)) return;
            readField(record, field, index++);
        }
    }
}

void DescribedReader::afterRecord(const FileRecord& record) {
    // The rest of the record's last line: another record, a note, or damage.
    if (at_ >= lineWords_.size() || line_ != record.lastLine) return;
    const std::string_view word = lineWords_[at_];
    std::string_view rest;
    // A key word is left for next() to read as the next record, unless it starts like a number, in
    // which case it is taken as a value too many.
    if (!description_.ownLines && keyed(word, rest) != nullptr && !StartsLikeNumber(word)) return;
    if (StartsLikeNumber(word) || DamagedNumber(word)) {
        refuseAt(line_, "the " + record.spec->name + " holds a value too many: '" + Shown(word) + "' after its " +
                            std::to_string(record.values.size()) + " values");
    }
    if (description_.notes && !description_.ownLines) {
        // A note after the values runs to the end of the line, or to the
        // next record's letter on it.
        passNote(lineWords_[at_++], line_);
        return;
    }
    refuseAt(line_, "'" + Shown(word) + "' follows the values of the " + record.spec->name + ", which end there");
}

// After a record that closes: its closing word or the end of the file, and
// then the file's foot, which is read as text only.
void DescribedReader::closeRecord(const FileRecord& record) {
    const RecordSpec& spec = *record.spec;
    std::string_view word;
    long line = 0;
    if (nextWord(word, line)) {
        if (word.size() != 1 || word[0] != spec.closes) {
            const size_t n = record.values.size();
            refuseAt(line, "the " + spec.name + " ends after its " + (n == 1 ? "value" : std::to_string(n) + " values") +
                               ", where '" + std::string(1, spec.closes) + "' is due, not '" + Shown(word) + "'");
        }
        reading_ = nullptr;
        at_ = lineWords_.size();
        while (fillLine()) at_ = lineWords_.size();
    }
    ended_ = true;
}

// A note, `first` its word already taken: the rest of its line, up to a
// record's letter on it.
void DescribedReader::passNote(std::string_view first, long line) {
    std::string_view rest;
    // A note that is wholly a number marks itself. The loop below marks the first such word after
    // it.
    std::string_view number = HoldsNumber(first) ? first : std::string_view{};
    // A letter alone before two numbers, even damaged ones, is a record typed
    // with another letter ("m 2,5 1,1"); "a 3rd reach" is text.
    if (first.size() == 1 && IsLetter(first[0]) && at_ + 1 < lineWords_.size() && LikeNumber(lineWords_[at_]) &&
        LikeNumber(lineWords_[at_ + 1])) {
        number = lineWords_[at_];
    }
    // Where notes may hold numbers, a record's letter typed small or twice
    // before two numbers ("i 50 0.1", "AA 17 2 9.0") is still a record gone
    // astray, not a note: read as one, it would drop the record without a word.
    const RecordSpec* astray = nullptr;
    // For example "i 50 0.1" with a record keyed I: read as a note, the record would vanish
    // without a word.
    if (at_ + 1 < lineWords_.size() && LikeNumber(lineWords_[at_]) && LikeNumber(lineWords_[at_ + 1])) {
        astray = keyTypedOtherwise(first);
    }
    // The note runs to the line's end, or with records sharing the line to the next key word,
    // which next() then reads.
    while (at_ < lineWords_.size() && (description_.ownLines || keyed(lineWords_[at_], rest) == nullptr)) {
        if (number.empty() && HoldsNumber(lineWords_[at_])) number = lineWords_[at_];
        ++at_;
    }
    // Where notes may not hold numbers, the number refusal below covers the astray record too.
    if (astray != nullptr && !description_.numbersOnlyInRecords) {
        refuseAt(line, "'" + Shown(first) + "' stands before numbers as the " + astray->name +
                           "'s letter would, but is none (a record starts with " + recordLetters() +
                           "): read as a note, the line would be dropped without a word");
    }
    if (!description_.numbersOnlyInRecords || number.empty()) return;
    refuseAt(line, "'" + Shown(first) + "' is no record of this file (a record starts with " + recordLetters() +
                       "), and the note it starts holds the number '" + Shown(number) +
                       "': a number stands only in a record");
}

// The record whose letter `word` is, typed in small type ("i") or twice
// ("II"); null for any other word.
const RecordSpec* DescribedReader::keyTypedOtherwise(std::string_view word) const {
    char key = 0;
    if (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') key = static_cast<char>(word[0] - 'a' + 'A');
    if (word.size() == 2 && word[0] == word[1] && word[0] >= 'A' && word[0] <= 'Z') key = word[0];
    if (key == 0) return nullptr;
    for (const RecordSpec& r : description_.records) {
        if (r.key == key) return &r;
    }
    return nullptr;
}

// The letters and words that start the file's records: "M", "E, S".
std::string DescribedReader::recordLetters() const {
    // The result is empty when every record is placed by its position; next() takes that to mean a
    // file laid out by its counts.
    std::string letters;
    for (const RecordSpec& r : description_.records) {
        if (r.key == 0 && r.keyWord.empty()) continue;
        if (!letters.empty()) letters += ", ";
        letters += r.key != 0 ? std::string(1, r.key) : r.keyWord;
    }
    return letters;
}

void DescribedReader::namePassedOver(long line) {
    LogAppend("Warning: '%s' has more than the %ld %s that are read; line %ld and those after it are not read\n",
              description_.file.c_str(), description_.mostRecords, description_.mostRecordsWords.c_str(), line);
}

bool DescribedReader::next(FileRecord& record) {
    if (ended_) return false;
    std::string_view word;
    long line = 0;
    while (nextWord(word, line)) {
        if (description_.endLetter != 0 && word.size() == 1 && word[0] == description_.endLetter) {
            ended_ = true;
            const long endLine = line;
            // Warns only if any word follows the end letter, on its line or after it.
            if (at_ < lineWords_.size() || fillLine()) {
                LogAppend("Warning: '%s' ends at its %c on line %ld: what follows it is not read\n",
                          description_.file.c_str(), description_.endLetter, endLine);
            }
            atEnd();
            return false;
        }
        std::string_view rest;
        const RecordSpec* spec = keyed(word, rest);
        const RecordSpec* byPlace = positional();
        const bool headDue = byPlace != nullptr && byPlace->head && count_ == 0;
        // The place decides only when no key matched and the word starts like a number, or a head
        // record is due first.
        if (spec == nullptr && byPlace != nullptr && (StartsLikeNumber(word) || DamagedNumber(word) || headDue)) {
            spec = byPlace;
            // The word is the record's first value.
            pushBack(word, line);
            rest = {};
        }
        if (spec != nullptr) {
            // The limit is checked before the record is read, so with mostRecords 100 the 101st
            // record stops the file and is named in the warning.
            if (description_.mostRecords >= 0 && count_ >= description_.mostRecords) {
                ended_ = true;
                namePassedOver(line);
                atEnd();
                return false;
            }
            // `rest` may view the pending word itself, which pushBack replaces; the copy keeps it
            // whole.
            const std::string first(rest);
            readValues(record, *spec, first, line);
            readingField_ = nullptr;
            if (spec->closes != 0) {
                closeRecord(record);
            } else {
                afterRecord(record);
            }
            reading_ = nullptr;
            if (spec->key == 0 && spec->keyWord.empty() && !spec->head) {
                ++placed_;
                if (description_.order) {
                    // Two placed records in a row with the same words are noted, so a later count
                    // overrun can say which line was given twice.
                    if (spec == placedSpec_ && record.words == placedWords_) repeats_.note(placedLine_, record.line);
                    placedSpec_ = spec;
                    placedWords_ = record.words;
                    placedLine_ = record.line;
                }
            }
            ++count_;
            noteEntry(record);
            // The order callback sees the count and the record just read, and names the record due
            // next.
            if (description_.order) due_ = description_.order(description_, count_, record);
            return true;
        }
        // A number outside any record: in a counted file the counts say the file ended before it,
        // and in a keyed file no record stands there.
        if ((StartsLikeNumber(word) || DamagedNumber(word)) && !(description_.notes && description_.numbersInNotes)) {
            const std::string letters = recordLetters();
            if (letters.empty()) {
                // The line past the counts may be the copy of the last one.
                if (placedSpec_ != nullptr && lineWords_.size() == placedWords_.size() &&
                    std::equal(lineWords_.begin(), lineWords_.end(), placedWords_.begin())) {
                    repeats_.note(placedLine_, line);
                }
                std::string last(1, '\'');
                last += Shown(word);
                last += "' follows the file's last record, which its counts place before it" + repeats_.words();
                refuseAt(line, last);
            }
            std::string what(1, '\'');
            what += Shown(word);
            what += "' stands where no record does (a record starts with " + letters + ")";
            refuseAt(line, what);
        }
        if (description_.textEnds) {
            ended_ = true;
            const long stop = line;
            // The word may be the pushed-back copy rather than part of the line; then only the
            // word itself is reported.
            const bool inLine = word.data() >= text_.data() && word.data() < text_.data() + text_.size();
            const std::string text = inLine ? text_.substr(static_cast<size_t>(word.data() - text_.data()))
                                            : std::string(word);
            bool more = false;
            while (!more && fillLine()) more = StartsLikeNumber(lineWords_[0]) || DamagedNumber(lineWords_[0]);
            ReportEarlyStopAt(description_.file, stop, text, more, description_.status);
            break;
        }
        if (!description_.notes) {
            std::string what(1, '\'');
            what += Shown(word);
            what += "' is no record of this file";
            refuseAt(line, what);
        }
        passNote(word, line);
    }
    ended_ = true;
    // A file that stops where a record is due, and that record may not be cut, is refused; a file
    // with no records skips this check.
    if (due_ != nullptr && count_ > 0 && !due_->mayBeCut) {
        refuseAt(line_, "the file ends where its " + due_->name + " is due: it is cut short");
    }
    if (count_ == 0 && description_.needsRecord) {
        std::string names;
        for (const RecordSpec& r : description_.records) {
            if (!names.empty()) names += " or ";
            names += r.name;
        }
        refuseAt(0, "it holds no record (" + names + "): a file there but empty would turn its data off without a word");
    }
    atEnd();
    return false;
}

std::string RepeatedLines::words() const {
    // With count 3 this adds "(and 2 more lines give again what the line before gives)".
    if (count_ == 0) return "";
    std::string text = "; line " + std::to_string(line_) + " gives again what line " + std::to_string(before_) + " gives";
    if (count_ > 1) {
        text += " (and " + std::to_string(count_ - 1) + " more " + (count_ == 2 ? "line gives" : "lines give") +
                " again what the line before gives)";
    }
    return text + ": a line given twice pushes every line after it one down, past the counts";
}

bool WriteDescribedRecord(FILE* fp, const RecordSpec& spec, const std::vector<double>& values) {
    // Kept from record to record: a grid file is millions of lines, and a
    // record of its own for each would cost the writer half its time again.
    static thread_local FileRecord record;
    record.spec = &spec;
    record.values.clear();
    record.fields.clear();
    bool ok = true;
    if (!spec.keyWord.empty()) {
        ok = std::fputs(spec.keyWord.c_str(), fp) != EOF;
    } else if (spec.key != 0) {
        ok = std::fputc(spec.key, fp) != EOF;
    }
    size_t k = 0;
    auto write = [&](const FieldSpec& field) {
        if (!field.literal.empty()) return std::fputs(field.format.c_str(), fp) != EOF;
        if (k >= values.size()) return false;
        const double v = values[k++];
        record.values.push_back(v);
        record.fields.push_back(&field);
        // Only the first value of an unkeyed record goes without a leading space, so keyed records
        // read "M 2" and placed ones "2 3".
        const bool first = k == 1 && spec.key == 0 && spec.keyWord.empty();
        int n = 0;
        if (!field.format.empty()) {
            // The formats are the descriptions' own, written in the code,
            // never taken from a file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            n = field.kind == FieldSpec::Kind::Int ? std::fprintf(fp, field.format.c_str(), static_cast<int>(v))
                                                   : std::fprintf(fp, field.format.c_str(), v);
#pragma GCC diagnostic pop
        } else if (field.kind == FieldSpec::Kind::Int) {
            n = std::fprintf(fp, first ? "%d" : " %d", static_cast<int>(v));
        } else {
            n = std::fprintf(fp, first ? "%.10g" : " %.10g", v);
        }
        return n > 0;
    };
    if (spec.next) {
        for (const FieldSpec* f = spec.next(record); ok && f != nullptr; f = spec.next(record)) {
            if (f->toLineEnd && k >= values.size()) break;
            ok = write(*f);
        }
    } else {
        for (const FieldSpec& field : spec.fields) {
            // A field to the line's end takes every value left; repeat fields ask their callback.
            const int times = field.toLineEnd ? static_cast<int>(values.size() - std::min(k, values.size()))
                              : field.repeat     ? field.repeat(record)
                                                 : 1;
            for (int t = 0; ok && t < times; ++t) ok = write(field);
        }
    }
    if (ok && spec.closes != 0) ok = std::fputc(spec.closes, fp) != EOF;
    // Returns true only when every write worked and every value was used; with values left over no
    // newline is written and false is returned.
    return ok && k == values.size() && std::fputc('\n', fp) != EOF;
}

// next() fills one record again and again, so each is copied into the vector before the next read.
std::vector<FileRecord> ReadDescribedFile(const FileDescription& description, FILE* fp) {
    DescribedReader reader(description, fp);
    std::vector<FileRecord> records;
    FileRecord record;
    while (reader.next(record)) records.push_back(record);
    return records;
}
