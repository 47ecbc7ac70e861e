/*
 * Gives each test a fresh directory under the system temporary directory, and deletes it with all
 * its contents when the ProjectDir goes away. It runs the built engine there, either through the
 * shell or inside the test process. After both kinds of run, the `boogie` log is checked with
 * ExpectNoErrorAtNormalEnd, and the shell run also scans its output for sanitizer reports. The
 * sanitizer options come from one pair of strings, used both as shell words and through setenv.
 * CheckEngineCase writes a table row's files, runs the engine once and checks the log against the
 * row.
 */
#include "tests/support/project_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/run_driver.h"
#include "base/sanitizer_defaults.h"

namespace fs = std::filesystem;

ProjectDir::ProjectDir() {
    const std::string parent = fs::temp_directory_path().string();
    std::string tmpl = (fs::path(parent) / "rivax-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so `tmpl` must be a writable buffer; on success it
    // holds the name of the directory just created.
    if (!mkdtemp(tmpl.data())) {
        // Named, so that a TMPDIR the test cannot write is seen at once.
        throw std::runtime_error("cannot make a test directory in '" + parent + "' (TMPDIR, or /tmp where it is not "
                                 "set): " + std::strerror(errno));
    }
    path_ = tmpl;
}

ProjectDir::~ProjectDir() {
    std::error_code ec;
    // Owner rights are added first so that remove_all can enter and empty a directory a test made
    // unreadable or unwritable; the error_code forms keep the destructor from throwing.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void ProjectDir::write(const std::string& name, const std::string& content) const {
    std::ofstream f(file(name), std::ios::binary);
    f << content;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

ShellRun RunShell(const std::string& command) {
    ShellRun r;
    // Standard error is joined to the output so that both land in `out` in the order they were
    // written.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int wstatus = pclose(p);
    // A command that exits 3 gives 3; one ended by a signal gives -1.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return r;
}

std::string ShellQuoted(const std::string& word) {
    std::string q = "'";
    for (char ch : word) {
        if (ch == '\'') {
            // A quote closes the quoted string, an escaped quote follows, and a new quoted string
            // opens: it's becomes 'it'\''s'.
            q += "'\\''";
        } else {
            q += ch;
        }
    }
    q += '\'';
    return q;
}

namespace {
// The sanitizers' own exit code lets a sanitizer report be told apart from any engine status.
const std::string kAsanOptions = "exitcode=" + std::to_string(kSanitizerExitStatus) + ":detect_leaks=0";
const std::string kUbsanOptions = "exitcode=" + std::to_string(kSanitizerExitStatus) + ":print_stacktrace=1";
}  // namespace

std::string SanitizerEnvironment() {
    return "ASAN_OPTIONS=" + kAsanOptions + " UBSAN_OPTIONS=" + kUbsanOptions + " ";
}

void SetSanitizerEnvironment() {
    setenv("ASAN_OPTIONS", kAsanOptions.c_str(), 1);
    setenv("UBSAN_OPTIONS", kUbsanOptions.c_str(), 1);
}

std::string ProjectDir::read(const std::string& name) const { return ReadWholeFile(file(name)); }

bool ProjectDir::exists(const std::string& name) const { return fs::exists(file(name)); }

std::vector<std::string> ProjectDir::boogieLines() const {
    std::vector<std::string> lines;
    std::ifstream f(file("boogie"), std::ios::binary);
    std::string line;
    while (std::getline(f, line)) lines.push_back(line);
    return lines;
}

EngineRun ProjectDir::run(const std::vector<std::string>& env, const std::string& arguments) const {
    std::string cmd = "cd '" + path_ + "' && ";
    for (const std::string& e : env) cmd += e + " ";
    cmd += SanitizerEnvironment();
    // RIVAX_BINARY is a string literal joined to the quotes at compile time.
    cmd += "'" RIVAX_BINARY "' " + arguments + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("popen failed");
    EngineRun r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int wstatus = pclose(p);
    // A normal exit gives 0 to 255; a signal gives 128 plus its number.
    int code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // Only real exits above 127 are folded to negatives, so exit 255 becomes -1, as the engine's
    // error statuses read; signal codes stay at 128 and above.
    r.status = code > 127 && WIFEXITED(wstatus) ? code - 256 : code;
    r.boogie = boogieLines();
    ExpectNoErrorAtNormalEnd(r.status, r.boogie);
    EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out;
    return r;
}

int ProjectDir::runInProcess() const {
    fs::path old = fs::current_path();
    // The engine finds the project's files by the working directory, which is put back after the
    // call.
    fs::current_path(path_);
    int status = RunEngine();
    fs::current_path(old);
    ExpectNoErrorAtNormalEnd(status, boogieLines());
    return status;
}

void ExpectNoErrorAtNormalEnd(int status, const std::vector<std::string>& boogie) {
    // Only status 1, the normal end, forbids lines starting with Error; every other status passes
    // unchecked.
    if (status != 1) return;
    for (const std::string& line : boogie) {
        EXPECT_NE(line.rfind("Error", 0), 0u) << "a line of 'boogie' says Error, and the run ended 1 (its normal "
                                                 "end): either the run fails or the line is a warning\n"
                                              << line;
    }
}

bool HasLine(const std::vector<std::string>& lines, const std::string& needle) {
    return LineIndex(lines, needle) >= 0;
}

int LineIndex(const std::vector<std::string>& lines, const std::string& needle) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == needle) return static_cast<int>(i);
    }
    return -1;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

void CheckEngineCase(const EngineCase& c) {
    ProjectDir dir;
    dir.write("control", c.control);
    for (const auto& [name, content] : c.files) dir.write(name, content);
    EngineRun r = dir.run(c.env);
    EXPECT_EQ(r.status, c.status) << "control:\n" << c.control << "\nboogie:\n" << JoinLines(r.boogie);
    const std::string log = dir.read("boogie");
    // Each search starts after the previous text found, so the texts must appear in order; a
    // missing text leaves `at` where it was.
    size_t at = 0;
    for (const std::string& text : c.inOrder) {
        size_t found = log.find(text, at);
        EXPECT_NE(found, std::string::npos) << "missing (in order): [" << text << "]\nboogie:\n" << log;
        if (found != std::string::npos) at = found + text.size();
    }
    for (const std::string& text : c.absent) {
        EXPECT_EQ(log.find(text), std::string::npos) << "unexpected: [" << text << "]\nboogie:\n" << log;
    }
}

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }
