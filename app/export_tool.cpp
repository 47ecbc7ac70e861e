#include "app/export_tool.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include <unistd.h>

#include "app/run_driver.h"
#include "base/fatal.h"
#include "base/output_file.h"
#include "base/project_lock.h"
#include "base/status.h"
#include "output/output_names.h"
#include "output/output_services.h"
#include "state/globals.h"

namespace {

namespace fs = std::filesystem;

constexpr int kUsageStatus = 2;
constexpr char kCaseDirectory[] = "openfoam";

// OpenFOAM opens no case without these three dictionaries; they hold only
// what the mesh tools read, and a user's own are kept.
const struct {
    const char* name;
    const char* body;  // after the FoamFile header
} kCaseDictionaries[] = {
    {"controlDict", "application     interFoam;\nstartFrom       startTime;\nstartTime       0;\n"
                    "stopAt          endTime;\nendTime         1;\ndeltaT          0.001;\n"
                    "writeControl    timeStep;\nwriteInterval   100;\n"},
    {"fvSchemes", "ddtSchemes { default Euler; }\ngradSchemes { default Gauss linear; }\n"
                  "divSchemes { default none; }\nlaplacianSchemes { default Gauss linear corrected; }\n"
                  "interpolationSchemes { default linear; }\nsnGradSchemes { default corrected; }\n"},
    {"fvSolution", ""},
};

void WriteDictionary(FILE* fp, const char* name, const char* body) {
    std::fprintf(fp, "FoamFile\n{\n    version     2.0;\n    format      ascii;\n    class       dictionary;\n"
                     "    object      %s;\n}\n\n%s", name, body);
}

// After the engine's own status line, which may still be open.
void Report(FILE* to, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Report(FILE* to, const char* fmt, ...) {
    StatusFlush();
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(to, fmt, ap);
    va_end(ap);
}

// Asked for (-h, --help), the usage is the answer: standard output and 0, as
// the engine itself answers; given for a wrong command line, an error.
int Usage(bool asked = false) {
    std::fprintf(asked ? stdout : stderr,
                 "usage: rivax-export openfoam DIR   the grid of the project in DIR as the OpenFOAM case DIR/%s\n"
                 "       rivax-export stl DIR        the outline DIR/weir,txt as the surface DIR/weir.stl\n"
                 "       rivax-export --version      the version\n",
                 kCaseDirectory);
    return asked ? 0 : kUsageStatus;
}

// The short text of a failure, which the engine puts in its status text.
int Failed(int status) {
    Report(stderr, "rivax-export: %s (status %d; see 'boogie')\n", TrimmedStatusText().c_str(), status);
    // No engine failure may pass for a written export.
    return status == 0 ? 1 : status;
}

bool MakeDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        Report(stderr, "rivax-export: cannot create the directory '%s'\n", dir.c_str());
        return false;
    }
    return true;
}

// The case goes only into directories of the project itself: through a link
// among them its files would land wherever the link points.
bool CaseThroughLink(const std::string& dir, const fs::path& root) {
    for (const fs::path& p : {root, root / "system", root / "0"}) {
        if (const char* kind = LinkKind(p.c_str())) {
            Report(stderr, "rivax-export: '%s/%s' is a %s link: the export is never written through a link. "
                           "Remove it and start again\n", dir.c_str(), p.c_str(), kind);
            return true;
        }
    }
    return false;
}

// A file (or a pipe) where a directory of the case goes would stop the
// export after the directories before it were made: refused first.
bool CaseDirectoryNotADirectory(const std::string& dir, const fs::path& root) {
    for (const fs::path& p : {root, root / "system", root / "0"}) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (!fs::exists(st) || fs::is_directory(st)) continue;
        const char* kind = NotAFileKind(p.c_str(), false);
        Report(stderr, "rivax-export: '%s/%s' is %s, not a directory: the OpenFOAM case is not written into it. "
                       "Remove it and start again\n", dir.c_str(), p.c_str(), kind != nullptr ? kind : "a file");
        return true;
    }
    return false;
}

// Refused by its path before anything is written: a directory (or a pipe)
// where a file of the case goes, which no write replaces, and one where a
// dictionary of the user's is kept, which would pass the export and stop
// `blockMesh`.
bool CaseEntryNotAFile(const std::string& dir, const fs::path& root) {
    for (const std::string& name : OpenFoamCaseFiles()) {
        const fs::path path = root / name;
        if (const char* kind = NotAFileKind(path.c_str(), false)) {
            Report(stderr, "rivax-export: '%s/%s' is %s, not a file: the OpenFOAM case is not written over it. "
                           "Remove it and start again\n", dir.c_str(), path.c_str(), kind);
            return true;
        }
    }
    for (const auto& d : kCaseDictionaries) {
        const fs::path path = root / "system" / d.name;
        if (const char* kind = NotAFileKind(path.c_str(), true)) {
            Report(stderr, "rivax-export: '%s/%s' is %s, not a file: OpenFOAM cannot read it as its dictionary. "
                           "Remove it and start again\n", dir.c_str(), path.c_str(), kind);
            return true;
        }
    }
    return false;
}

int ExportOpenFoam(const std::string& dir) {
    const fs::path root = kCaseDirectory;
    if (CaseThroughLink(dir, root) || CaseDirectoryNotADirectory(dir, root) || CaseEntryNotAFile(dir, root)) {
        return kOutputUnwritableStatus;
    }
    ClearRunState();
    ReadProjectGrid();
    if (NoCells < 1) {
        Report(stderr, "rivax-export: the project in '%s' has no cells: its F 2 data set must name letter U "
                             "(read unstruc) or Y (generate the grid)\n", dir.c_str());
        return 1;
    }
    if (!MakeDirectory(root / "system") || !MakeDirectory(root / "0")) return 1;
    WriteOpenFoamCaseIn(kCaseDirectory);
    for (const auto& d : kCaseDictionaries) {
        const fs::path path = root / "system" / d.name;
        if (fs::exists(path)) continue;
        if (!WriteOutputFile(path.string(), [&d](FILE* fp) { WriteDictionary(fp, d.name, d.body); })) {
            FailOutputFile(path.string(), path.string());
        }
    }
    Report(stdout, "rivax-export: %d cells of '%s' written as the OpenFOAM case '%s/%s'\n", OpenFoamCaseCells(), dir.c_str(),
                dir.c_str(), kCaseDirectory);
    return 0;
}

int ExportStl(const std::string& dir) {
    ClearRunState();
    if (WriteWeirStl() != 0) {
        Report(stderr, "rivax-export: cannot open file 'weir,txt' in '%s'\n", dir.c_str());
        return 1;
    }
    Report(stdout, "rivax-export: '%s/weir,txt' written as '%s/weir.stl'\n", dir.c_str(), dir.c_str());
    return 0;
}

}  // namespace

int RunExportTool(int argc, const char* const* argv) {
    // The export's own line says what it wrote; the engine's progress texts
    // it passes through ("have not used bedrough file ") are no news of it.
    ShowStatusOnTerminalOnly();
    if (argc == 1 && (std::strcmp(argv[0], "-h") == 0 || std::strcmp(argv[0], "--help") == 0)) return Usage(true);
    if (argc != 2) return Usage();
    const std::string what = argv[0], dir = argv[1];
    if (what != "openfoam" && what != "stl") return Usage();
    // The project's files are named relative to its directory, as for the engine.
    if (chdir(dir.c_str()) != 0) {
        Report(stderr, "rivax-export: cannot enter the project directory '%s'\n", dir.c_str());
        return 1;
    }
    // The export starts `boogie` afresh and writes beside the run's files:
    // never under a run, nor beside another export.
    const ProjectLock lock = LockProject();
    if (lock == ProjectLock::kBusy) {
        Report(stderr, "rivax-export: a run of rivax or another export is working in '%s': the export is refused "
                       "and has written nothing (status %d)\n", dir.c_str(), kProjectBusyStatus);
        return kProjectBusyStatus;
    }
    if (lock == ProjectLock::kUnavailable) {
        Report(stderr, "rivax-export: warning: the project's lock '%s' cannot be taken (%s): a run started now "
                       "would not be refused\n", kProjectLockFile, ProjectLockProblem());
    }
    int status = 0;
    try {
        status = what == "openfoam" ? ExportOpenFoam(dir) : ExportStl(dir);
    } catch (const RunExit& e) {
        status = Failed(e.status);
    } catch (const std::bad_alloc&) {
        Report(stderr, "rivax-export: out of memory\n");
        status = -3;
    } catch (const std::exception& e) {
        Report(stderr, "rivax-export: %s\n", e.what());
        status = -1;
    }
    StatusFlush();
    return status;
}
