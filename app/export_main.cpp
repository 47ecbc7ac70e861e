#include <cstdio>
#include <cstring>

#include "app/export_tool.h"
#include "base/output_file.h"
#include "base/stop_signals.h"

int main(int argc, char** argv) {
    KeepStandardDescriptors();
    IgnoreFileSizeSignal();
    // A kill (TERM, INT, HUP) ends the export as it ends a run: at once,
    // with its line, and without the temporary file it was writing.
    TakeStopSignalsEarly();
    // Answered as the engine answers it; only the entry knows the version.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("rivax-export %s\n", RIVAX_VERSION);
        return 0;
    }
    return RunExportTool(argc - 1, argv + 1);
}
