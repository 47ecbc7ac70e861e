// rivax-channel DIR [key=value ...]: writes a rectangular-channel project
// (control, unstruc, koordina) into DIR, e.g.
//   rivax-channel examples/channel along=8 across=3 z=5 version=3 letters=UHX
// Each control=LINE appends LINE to `control` as a data set of its own. A
// DIR that does not exist yet is made, with its parents.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/run_driver.h"
#include "base/fatal.h"
#include "base/output_file.h"
#include "base/status.h"
#include "base/text_input.h"
#include "state/globals.h"
#include "tools/channel_project.h"

namespace {

// Every option with its unit and default, so that a number is never taken
// in another unit than the user meant (discharge=78 is 78 m3/s).
constexpr char kUsage[] =
    "usage: rivax-channel DIR [key=value ...]\n"
    "       rivax-channel -h, --help | --version\n"
    "\n"
    "Writes a straight rectangular channel as a project into DIR (made when it does\n"
    "not exist): `control`, the grid `unstruc` and the nodes `koordina`.\n"
    "\n"
    "  along=N      grid columns along the channel (x)                 default 8\n"
    "  across=N     grid columns across it (y)                         default 3\n"
    "  z=N          vertical grid lines (G 1), N - 2 cell layers       default 5\n"
    "  length=M     length along x, in m                               default 8\n"
    "  width=M      width along y, in m                                default 3\n"
    "  depth=M      water depth at every node, in m                    default 1\n"
    "  bed=M        bed level at the upstream end (x0), in m           default 0\n"
    "  slope=S      fall of the bed per metre along, in m/m            default 0\n"
    "  x0=M, y0=M   coordinates of the first node, in m                default 0, 0\n"
    "  version=3|4  3: the grid with its cells; 4: blocks and nodes    default 4\n"
    "  discharge=Q  inflow at the upstream end, outflow at the         default 0\n"
    "               downstream end, in m3/s (discharge=78 is 78 m3/s);\n"
    "               0 writes no inflow and no outflow\n"
    "  letters=F2   the letters of F 2                                 default UHX\n"
    "  control=LINE a data set appended to `control` (repeatable)\n"
    "\n"
    "The defaults compute no flow: F 2 UHX reads the grid, writes it back and\n"
    "stops. For a flow give letters=UW and a discharge, as in\n"
    "  rivax-channel DIR letters=UW discharge=1\n";

int Usage(FILE* to = stderr) {
    std::fputs(kUsage, to);
    return 2;
}

// A project whose run computes nothing would pass for a channel to run:
// the tool says what its run does instead.
void TellWhenNoFlowIsComputed(const ChannelSpec& spec, const char* dir) {
    if (spec.letters.find('W') == std::string::npos) {
        std::printf("rivax-channel: the project in %s computes no flow: its F 2 %s has no letter W (letters=UW "
                    "computes the flow)\n",
                    dir, spec.letters.c_str());
    } else if (!(spec.discharge > 0.0)) {
        std::printf("rivax-channel: the project in %s has no inflow or outflow: the water stands still unless "
                    "discharge=Q (m3/s) is given\n",
                    dir);
    }
}

enum class Parsed { Ok, UnknownKey, NotANumber };

// A value is wholly a number of its kind, as in `control`: no part of 4e1 or
// 0x10 for a count, no nan, inf or 1,5 for a length.
Parsed Set(ChannelSpec& s, const std::string& key, const char* value) {
    if (key == "letters") {
        s.letters = value;
        return Parsed::Ok;
    }
    if (key == "control") {
        s.extraControl += std::string(value) + "\n";
        return Parsed::Ok;
    }
    struct {
        const char* key;
        int* target;
    } const counts[] = {{"along", &s.columnsAlong}, {"across", &s.columnsAcross}, {"z", &s.gridLinesZ},
                        {"version", &s.version}};
    for (const auto& c : counts) {
        if (key == c.key) return WholeInt(value, c.target) ? Parsed::Ok : Parsed::NotANumber;
    }
    struct {
        const char* key;
        double* target;
    } const reals[] = {{"length", &s.length}, {"width", &s.width}, {"depth", &s.depth}, {"bed", &s.bedLevel},
                       {"slope", &s.bedSlope}, {"x0", &s.x0}, {"y0", &s.y0}, {"discharge", &s.discharge}};
    for (const auto& r : reals) {
        if (key == r.key) return WholeReal(value, r.target) ? Parsed::Ok : Parsed::NotANumber;
    }
    return Parsed::UnknownKey;
}

namespace fs = std::filesystem;

// The status the engine refused the project with; 0 while it takes it.
int g_refusal = 0;

// Standard output held on /dev/null while the engine reads: its progress
// lines are those of a run, not of the tool.
class QuietStandardOutput {
public:
    QuietStandardOutput() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStandardOutput() {
        StatusFlush();
        std::fflush(stdout);
        if (saved_ < 0) return;
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
    int saved_ = -1;
};

// The lines of the engine's log that say what it refused, but for the one
// already given: the data set and the value behind a refused line.
std::string ErrorLinesOfTheLog(const std::string& log, const std::string& given) {
    std::string lines;
    FILE* fp = std::fopen(log.c_str(), "r");
    if (fp == nullptr) return lines;
    char line[1024];
    for (int shown = 0; shown < 6 && std::fgets(line, sizeof line, fp) != nullptr;) {
        std::string text(line);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        text.erase(0, text.find_first_not_of(' '));
        if (text.find("Error") == std::string::npos || given.find(text) != std::string::npos) continue;
        lines += "\n  " + text;
        ++shown;
    }
    std::fclose(fp);
    return lines;
}

// The written project read as a run reads it before its first task, in the
// directory it was written into: `control` with every check of its data
// sets, then the grid letters of F 2 but V. Whatever value the engine would
// refuse, the tool refuses with the engine's own words.
bool EngineReadsProject(const std::string& dir, std::string* why) {
    const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back < 0 || chdir(dir.c_str()) != 0) {
        if (back >= 0) close(back);
        *why = "cannot enter '" + dir + "' to read the project back";
        g_refusal = 1;
        return false;
    }
    int status = 0;
    std::string reason;
    {
        const QuietStandardOutput quiet;
        try {
            ClearRunState();
            // V would interpolate a survey that the user adds after the
            // tool has written the grid (the manual's own river).
            ReadProjectGrid("UY");
        } catch (const RunExit& e) {
            status = e.status == 0 ? 1 : e.status;
            reason = StopReason().empty() ? TrimmedStatusText() : StopReason();
        } catch (const std::exception& e) {
            // Out of memory above all: the staged files are removed from
            // the directory the tool was started in, which it must get back.
            status = 1;
            reason = std::string(e.what()) + " while the engine read the grid";
        }
    }
    const bool returned = fchdir(back) == 0;
    close(back);
    if (status != 0) {
        *why = "the engine refuses it: " + reason + " (exit status " + std::to_string(status) + ")" +
               ErrorLinesOfTheLog(dir + "/boogie", reason);
        g_refusal = status;
    } else if (NoCells < 1) {
        *why = "the engine builds no cell from its grid";
        g_refusal = 1;
    } else if (!returned) {
        *why = "cannot return to the directory the tool was started in";
        g_refusal = 1;
    }
    return g_refusal == 0;
}

// The directories that making `dir` would make, the deepest first, so that
// a refused project leaves none of them behind.
std::vector<fs::path> MissingDirectories(const std::string& dir) {
    std::vector<fs::path> missing;
    fs::path p = fs::path(dir).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    std::error_code ec;
    for (; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    return missing;
}

void RemoveEmptyDirectories(const std::vector<fs::path>& dirs) {
    std::error_code ec;
    for (const fs::path& d : dirs) fs::remove(d, ec);
}

}  // namespace

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    if (argc < 2) return Usage();
    // An option is not a directory to write a project into.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("rivax-channel %s\n", RIVAX_VERSION);
        return 0;
    }
    if (argv[1][0] == '-') return Usage();
    ChannelSpec spec;
    for (int a = 2; a < argc; ++a) {
        const char* eq = std::strchr(argv[a], '=');
        if (!eq) return Usage();
        switch (Set(spec, std::string(argv[a], static_cast<size_t>(eq - argv[a])), eq + 1)) {
            case Parsed::Ok: break;
            case Parsed::UnknownKey: return Usage();
            case Parsed::NotANumber:
                std::fprintf(stderr, "rivax-channel: %s: not a finite number of its kind (a whole number for "
                                     "along, across, z and version)\n", argv[a]);
                return 2;
        }
    }
    if (const std::string fault = ChannelSpecFault(spec); !fault.empty()) {
        std::fprintf(stderr, "rivax-channel: %s\n", fault.c_str());
        return 2;
    }
    const std::vector<fs::path> made = MissingDirectories(argv[1]);
    std::error_code ec;
    fs::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "rivax-channel: cannot make the directory %s: %s\n", argv[1], ec.message().c_str());
        RemoveEmptyDirectories(made);
        return 1;
    }
    try {
        std::string why;
        if (!WriteChannelProject(argv[1], spec, &why, EngineReadsProject)) {
            std::fprintf(stderr, "rivax-channel: cannot write the project into %s: %s\n", argv[1], why.c_str());
            RemoveEmptyDirectories(made);
            return g_refusal != 0 ? g_refusal : 1;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "rivax-channel: out of memory for a grid of %d x %d columns of %d layers\n",
                     spec.columnsAlong, spec.columnsAcross, spec.gridLinesZ - 2);
        RemoveEmptyDirectories(made);
        return 1;
    }
    TellWhenNoFlowIsComputed(spec, argv[1]);
    return 0;
}
