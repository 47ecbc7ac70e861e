#include "base/text_input.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fatal.h"
#include "base/known_number.h"
#include "base/log.h"
#include "base/status.h"

namespace {

constexpr int kByteEndOfInput = 255;

// What a file of mode `mode` is when it is not a regular file.
const char* NotRegularKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// A file that is there but cannot be read: the run must not take it for a
// missing one and go on without its data.
const char* const kNotPermitted = "a file this run may not read (permission denied)";
const char* const kLinkLoop = "a symbolic link in a loop";
const char* const kInputError = "a file that cannot be read (an input/output error)";
const char* const kNotOpened = "a file that cannot be opened";

const char* UnreadableKind(int error) {
    switch (error) {
        case EACCES: case EPERM: return kNotPermitted;
        case ELOOP: return kLinkLoop;
        case EIO: return kInputError;
        default: return kNotOpened;
    }
}

}  // namespace

bool UnreadableInput(const char* kind) {
    return kind == kNotPermitted || kind == kLinkLoop || kind == kInputError || kind == kNotOpened;
}

std::string NotReadWords(const char* kind) {
    if (kind == nullptr) return "";
    if (UnreadableInput(kind)) return std::string("cannot be read: it is ") + kind;
    return std::string("is ") + kind + ", not a file";
}

FILE* OpenRegularInput(const char* name, const char* mode, const char** kind) {
    if (kind) *kind = nullptr;
    const char* found = nullptr;
    FILE* fp = nullptr;
    struct stat st {};
    // The path is looked at before anything opens it: opening some devices
    // already acts on them.
    if (stat(name, &st) != 0) {
        const int error = errno;
        // A link whose target is gone is no missing file: the project names
        // the file, and reading on without it would drop its data unseen.
        // Nor is one the run may not reach, or a loop of links.
        struct stat link {};
        if (error == ENOENT && lstat(name, &link) == 0 && S_ISLNK(link.st_mode) && kind) *kind = "a link to nothing";
        if (error != ENOENT && error != ENOTDIR && kind) *kind = UnreadableKind(error);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        found = NotRegularKind(st.st_mode);
    } else {
        // Non-blocking, so that a pipe put in the file's place since the
        // look cannot hold the run at the open; what was opened is looked
        // at again.
        const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT && kind) *kind = UnreadableKind(errno);
            return nullptr;
        }
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            found = NotRegularKind(st.st_mode);
            close(fd);
        } else {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            fp = fdopen(fd, mode);
            if (!fp) close(fd);
        }
    }
    if (kind) *kind = found;
    return fp;
}

namespace {

// Opens input `name`; one that is not a regular file is named in the log.
FILE* OpenOrLogNotAFile(const char* name, const char* mode, bool* notAFile) {
    const char* kind = nullptr;
    FILE* fp = OpenRegularInput(name, mode, &kind);
    *notAFile = kind != nullptr;
    if (kind) LogAppend("Error: '%s' %s\n", name, NotReadWords(kind).c_str());
    return fp;
}

}  // namespace

FILE* OpenControlFile(const char** kind) {
    const char* found = nullptr;
    FILE* fp = OpenRegularInput("control", "r", &found);
    if (found) LogAppend("Error: 'control' %s\n", NotReadWords(found).c_str());
    if (kind) *kind = found;
    return fp;
}

FILE* OpenInputFile(const char* name, const char* mode) {
    bool notAFile = false;
    FILE* fp = OpenOrLogNotAFile(name, mode, &notAFile);
    if (notAFile) {
        SetStatusText("cannot read file '%s' ", name);
        EndRun(kInputNotAFileStatus);
    }
    return fp;
}

bool MoreThanBlanksFollow(FILE* fp) {
    for (int c = std::getc(fp); c != EOF; c = std::getc(fp)) {
        if (!std::isspace(c)) return true;
    }
    return false;
}

bool ReadInt32(FILE* fp, int* value) {
    long x;
    if (std::fscanf(fp, "%ld", &x) != 1 || x < INT_MIN || x > INT_MAX) return false;
    *value = static_cast<int>(x);
    return true;
}

long LineAtOffset(FILE* fp, long offset) {
    long line = 1;
    if (offset < 0 || std::fseek(fp, 0, SEEK_SET) != 0) return line;
    for (long k = 0; k < offset; ++k) {
        const int c = std::getc(fp);
        if (c == EOF) break;
        if (c == '\n') ++line;
    }
    std::fseek(fp, offset, SEEK_SET);
    return line;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t Digits(std::string_view w, size_t k) {
    while (k < w.size() && IsDigit(w[k])) ++k;
    return k;
}

size_t SignLength(std::string_view w) { return !w.empty() && (w[0] == '+' || w[0] == '-') ? 1 : 0; }

// The word with a terminating NUL, for the C conversions; false when it is
// longer than any number the engine writes or reads.
bool Terminated(std::string_view w, char (&text)[128]) {
    if (w.size() >= sizeof text) return false;
    std::memcpy(text, w.data(), w.size());
    text[w.size()] = '\0';
    return true;
}

}  // namespace

bool WholeInt(std::string_view w, int* value) {
    const size_t k = SignLength(w);
    char text[128];
    if (k == w.size() || Digits(w, k) != w.size() || !Terminated(w, text)) return false;
    errno = 0;
    const long long x = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
    *value = static_cast<int>(x);
    return true;
}

bool WholeReal(std::string_view w, double* value) {
    const size_t k = SignLength(w);
    size_t end = Digits(w, k);
    bool digits = end > k;
    if (end < w.size() && w[end] == '.') {
        const size_t fracEnd = Digits(w, end + 1);
        digits = digits || fracEnd > end + 1;
        end = fracEnd;
    }
    if (!digits) return false;
    if (end < w.size() && (w[end] == 'e' || w[end] == 'E')) {
        size_t e = end + 1;
        if (e < w.size() && (w[e] == '+' || w[e] == '-')) ++e;
        const size_t expEnd = Digits(w, e);
        if (expEnd == e) return false;
        end = expEnd;
    }
    char text[128];
    if (end != w.size() || !Terminated(w, text)) return false;
    const double x = std::strtod(text, nullptr);
    if (!std::isfinite(x)) return false;
    *value = x;
    return true;
}

bool StartsLikeNumber(std::string_view w) {
    size_t k = SignLength(w);
    if (k < w.size() && w[k] == '.') ++k;
    return k < w.size() && IsDigit(w[k]);
}

bool SplitWords(std::string_view line, std::vector<std::string_view>& words, size_t most) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    words.clear();
    size_t k = 0;
    while (k < line.size()) {
        while (k < line.size() && blank(line[k])) ++k;
        if (k == line.size()) break;
        const size_t start = k;
        while (k < line.size() && !blank(line[k])) ++k;
        if (words.size() == most) return false;
        words.push_back(line.substr(start, k - start));
    }
    return true;
}

namespace {

// Longer than any number the engine writes; a longer word is no number.
constexpr size_t kLongestNumberWord = 64;

bool EndsWord(int c, const char* ends) {
    if (c == EOF || c == kByteEndOfInput || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
        c == '\f') {
        return true;
    }
    return c != 0 && std::strchr(ends, c) != nullptr;
}

// The word at the stream's position after white space, at most
// kLongestNumberWord bytes of it (`cut` when it is longer); `length` is its
// whole length, so that the stream can be set back before it.
std::string WordAt(FILE* fp, const char* ends, long* length, bool* cut) {
    (void)std::fscanf(fp, " ");
    *length = 0;
    *cut = false;
    std::string word;
    int c = std::getc(fp);
    while (!EndsWord(c, ends)) {
        if (word.size() < kLongestNumberWord) {
            word.push_back(static_cast<char>(c));
        } else {
            *cut = true;
        }
        ++*length;
        c = std::getc(fp);
    }
    if (c != EOF) std::ungetc(c, fp);
    return word;
}

void SetBackBy(FILE* fp, long bytes) {
    const long at = std::ftell(fp);
    if (at >= bytes) std::fseek(fp, at - bytes, SEEK_SET);
}

// nan, inf or infinity in any case, with an optional sign: words that a
// formatted read takes for numbers.
bool NonFiniteSpelling(std::string_view w) {
    w.remove_prefix(SignLength(w));
    std::string lower;
    for (char c : w) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

}  // namespace

NumberWord ReadNumberWord(FILE* fp, const ValueRef& v, const char* ends) { return ReadNumberWord(fp, v, ends, {}); }

NumberWord ReadNumberWord(FILE* fp, const ValueRef& v, const char* ends, const KnownNumber& known) {
    long length = 0;
    bool cut = false;
    const std::string word = WordAt(fp, ends, &length, &cut);
    bool whole = false;
    if (!cut) {
        // A word the other reading converted is taken as it read it.
        const long end = known && length > 0 ? std::ftell(fp) : -1;
        if (end >= length && known(end - length, length, v)) {
            whole = true;
        } else if (v.kind() == ValueRef::Kind::Int) {
            whole = WholeInt(word, static_cast<int*>(v.target()));
        } else if (v.kind() == ValueRef::Kind::Real) {
            whole = WholeReal(word, static_cast<double*>(v.target()));
        }
    }
    if (whole) return NumberWord::Number;
    // No word: the stream already stands before what ended it (and keeps
    // its end-of-file mark).
    if (length == 0) return NumberWord::None;
    SetBackBy(fp, length);
    return StartsLikeNumber(word) || NonFiniteSpelling(word) ? NumberWord::NotWhole : NumberWord::None;
}

int ReadRecord(FILE* fp, const std::string& name, int status, std::initializer_list<ValueRef> values) {
    int read = 0;
    for (const ValueRef& v : values) {
        if (v.kind() == ValueRef::Kind::Letter) {
            if (std::fscanf(fp, " %c", static_cast<char*>(v.target())) != 1) return read == 0 ? EOF : read;
        } else {
            const NumberWord got = ReadNumberWord(fp, v);
            if (got == NumberWord::NotWhole) RefuseNotWholeNumber(fp, name, status);
            if (got == NumberWord::None) {
                if (read == 0 && std::feof(fp)) return EOF;
                return read;
            }
        }
        ++read;
    }
    return read;
}

bool ReadFiniteReal(FILE* fp, double* value) { return ReadNumberWord(fp, value) == NumberWord::Number; }

namespace {

// Why `word` (its first bytes, `cut` when it is longer) is no number where
// one is due.
std::string NotWholeNumberWhat(const std::string& word, bool cut) {
    // 1e999 is written as a number, but as none that the engine can hold.
    if (NonFiniteSpelling(word) || (!cut && !std::isfinite(std::strtod(word.c_str(), nullptr)))) {
        return "a value is not a finite number";
    }
    // Built by appending: the chain of + on a temporary draws a false
    // overlap warning from the optimiser.
    std::string what = "'";
    what += ShownBytes(word);
    what += cut ? "...' is" : "' is";
    what += " not wholly a number of its kind";
    return what;
}

}  // namespace

void RefuseNotWholeNumber(FILE* fp, const std::string& name, int status) {
    long length = 0;
    bool cut = false;
    const std::string word = WordAt(fp, "", &length, &cut);
    SetBackBy(fp, length);
    RefuseValueAtLine(fp, name, status, NotWholeNumberWhat(word, cut));
}

bool DamagedNumber(std::string_view word) {
    return StartsLikeNumber(word) || NonFiniteSpelling(word.substr(0, kLongestNumberWord));
}

std::string NotWholeNumber(std::string_view word) {
    const bool cut = word.size() > kLongestNumberWord;
    return NotWholeNumberWhat(std::string(word.substr(0, kLongestNumberWord)), cut);
}

std::string ShownBytes(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            shown += hex;
        }
    }
    return shown;
}

void ReportEarlyStopAt(const std::string& name, long line, std::string_view text, bool moreFollow, int status) {
    // What stands there, with the bytes that are not plain text in hex (a
    // byte-order mark, a stray 0xFF).
    const std::string bytes(text.substr(0, 40));
    LogAppend("Warning: the reading of '%s' stopped at line %ld, before the end of the file: '%s'\n", name.c_str(),
              line, ShownBytes(bytes).c_str());
    if (moreFollow) {
        SetStatusText(" Error reading %s file ", name.c_str());
        FailWithLog(status, "Error reading the '%s' file at line %ld: it cannot be read there, and the lines after it "
                    "hold more points, which would be left out\n", name.c_str(), line);
    }
}

void RefuseValueAtLine(FILE* fp, const std::string& name, int status, const std::string& what) {
    const long line = LineAtOffset(fp, std::ftell(fp));
    SetStatusText(" Error reading %s file ", name.c_str());
    FailWithLog(status, "Error reading the '%s' file at line %ld: %s\n", name.c_str(), line, what.c_str());
}

void RefuseNotFiniteValue(FILE* fp, const std::string& name, int status) {
    RefuseValueAtLine(fp, name, status, "a value is not a finite number");
}

void RefuseLevel(FILE* fp, const std::string& name, int status, double z) {
    char what[120];
    std::snprintf(what, sizeof what, "a level of %g m lies beyond %g m", z, kLevelLimit);
    RefuseValueAtLine(fp, name, status, what);
}

namespace {

// The UTF-8 length of a space that is no ASCII blank (a no-break space, the
// spaces of typesetting) or of a mark that shows nothing (a byte-order mark,
// a zero-width space, a direction mark) at `k`; 0 for any other byte.
size_t InvisibleMarkAt(std::string_view s, size_t k) {
    const auto b = [&s](size_t n) { return n < s.size() ? static_cast<unsigned char>(s[n]) : 0u; };
    if (b(k) == 0xC2 && (b(k + 1) == 0xA0 || b(k + 1) == 0xAD)) return 2;  // U+00A0, U+00AD
    if (b(k) == 0xE1 && b(k + 1) == 0x9A && b(k + 2) == 0x80) return 3;     // U+1680
    if (b(k) == 0xE2 && b(k + 1) == 0x80 && (b(k + 2) <= 0x8F || b(k + 2) == 0xAF)) {
        return b(k + 2) >= 0x80 ? 3 : 0;  // U+2000 to U+200F, U+202F
    }
    if (b(k) == 0xE2 && b(k + 1) == 0x81 && b(k + 2) >= 0x9F && b(k + 2) <= 0xA4) return 3;  // U+205F to U+2064
    if (b(k) == 0xE3 && b(k + 1) == 0x80 && b(k + 2) == 0x80) return 3;  // U+3000
    if (b(k) == 0xEF && b(k + 1) == 0xBB && b(k + 2) == 0xBF) return 3;  // U+FEFF
    return 0;
}

}  // namespace

// Such spaces and marks are blanks wherever they stand: two files joined
// with `cat`, each saved with a mark, or a line pasted from a web page put
// them before a record's letter, where they made the record a note.
void BlankInvisibleMarks(std::string& line) {
    for (size_t k = 0; k < line.size(); ++k) {
        if (static_cast<unsigned char>(line[k]) < 0x80) continue;
        const size_t n = InvisibleMarkAt(line, k);
        if (n > 0) line.replace(k, n, n, ' ');
    }
}

bool TextLines::next(std::string& line) {
    line.clear();
    if (!fault_.empty()) return false;
    int c = std::getc(fp_);
    if (c == EOF) return false;
    ++line_;
    ended_ = false;
    for (; c != EOF; c = std::getc(fp_)) {
        if (c == '\n') {
            ended_ = true;
            break;
        }
        if (c == '\r') {
            // The CR of a CR LF, or of a last line without its LF.
            const int after = std::getc(fp_);
            if (after == '\n' || after == EOF) {
                ended_ = after == '\n';
                break;
            }
            std::ungetc(after, fp_);
        }
        const unsigned char b = static_cast<unsigned char>(c);
        if ((b < 32 && b != '\t') || b == 127) {
            char what[96];
            std::snprintf(what, sizeof what, "it holds the control byte \\x%02X, byte %zu of the line", b,
                          line.size() + 1);
            fault_ = what;
            break;
        }
        if (line.size() >= longest_) {
            fault_ = "the line is longer than " + std::to_string(longest_) + " bytes";
            tooLong_ = true;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (fault_.empty()) {
        // An editor's byte-order mark opening the file is no part of its
        // first line.
        if (line_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        BlankInvisibleMarks(line);
        return true;
    }
    if (status_ != 0) refuse(fault_);
    return false;
}

void TextLines::refuse(const std::string& what, int status) const {
    SetStatusText(" Error reading %s file ", name_.c_str());
    FailWithLog(status != 0 ? status : status_, "Error reading the '%s' file at line %ld: %s\n", name_.c_str(),
                line_, what.c_str());
}
