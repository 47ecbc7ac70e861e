// A fresh project directory per test, and runs of the engine inside it.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"

// The status of a run whose `control` data set is refused.
inline constexpr int kRefused = kControlRefusedStatus;

struct EngineRun {
    int status = 0;             // exit status as the engine returns it (negative for errors)
    std::string out;            // standard output (the status texts)
    std::vector<std::string> boogie;  // lines of the log, without line ends
};

class ProjectDir {
public:
    ProjectDir();
    ~ProjectDir();
    ProjectDir(const ProjectDir&) = delete;
    ProjectDir& operator=(const ProjectDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

    // Runs the built `rivax` binary in this directory, as a user would, with
    // `arguments` on its command line (it takes none).
    EngineRun run(const std::vector<std::string>& env = {}, const std::string& arguments = "") const;

    // Runs the engine inside this test process (globals reset first), with the
    // working directory switched to this directory for the call.
    int runInProcess() const;

    std::vector<std::string> boogieLines() const;

private:
    std::string path_;
};

// The whole of a file, bytes as they are; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A command run through the shell, its standard error joined to its output.
struct ShellRun {
    int status = -1;  // the exit status as the shell shows it (0 to 255); -1 when a signal ended it
    std::string out;
};
ShellRun RunShell(const std::string& command);

// The sanitizer options of an engine a test starts, as shell words: no leak
// report (the engine keeps its arrays to its end) and the sanitizers' own
// exit code, which no engine status uses. SetSanitizerEnvironment sets the
// same in a child process that is about to start one.
std::string SanitizerEnvironment();
void SetSanitizerEnvironment();

// `word` quoted for the shell, whatever it holds.
std::string ShellQuoted(const std::string& word);

// A run that ends 1 ended normally: no line of its `boogie` may begin with
// "Error". ProjectDir::run and runInProcess check every run they make.
void ExpectNoErrorAtNormalEnd(int status, const std::vector<std::string>& boogie);

// True when `lines` holds `needle` as a whole line.
bool HasLine(const std::vector<std::string>& lines, const std::string& needle);
// Index of the first line equal to `needle`, or -1.
int LineIndex(const std::vector<std::string>& lines, const std::string& needle);

std::string JoinLines(const std::vector<std::string>& lines);

// One row of an end-to-end table: a `control` text (and other files) in, the
// log texts expected in that order and the exit status out.
struct EngineCase {
    std::string name;
    std::string control;
    int status = 1;
    std::vector<std::string> inOrder = {};  // texts that appear in `boogie` in this order
    std::vector<std::string> absent = {};   // texts that must not appear in `boogie`
    std::vector<std::pair<std::string, std::string>> files = {};
    std::vector<std::string> env = {};
};

void CheckEngineCase(const EngineCase& c);
// Names the row in test output instead of dumping its bytes.
void PrintTo(const EngineCase& c, std::ostream* os);
// Test-name generator for tables of EngineCase.
struct EngineCaseName {
    template <class Info>
    std::string operator()(const Info& i) const { return i.param.name; }
};
