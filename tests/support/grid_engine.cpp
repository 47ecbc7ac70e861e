/*
 * Runs engine code inside the test process: it catches the RunExit that ends a run and then
 * collects the boogie log. The file helpers work relative to the current directory.
 */
#include "tests/support/grid_engine.h"

#include <fstream>

#include "base/fatal.h"
#include "input/kread.h"
#include "state/allocation.h"
#include "state/globals.h"
#include "tests/support/project_dir.h"

EngineCall CallEngine(const std::function<int()>& fn) {
    EngineCall call;
    try {
        // When fn ends the run, result keeps its default, and ended and status say how it ended;
        // the log is read in both cases.
        call.result = fn();
    } catch (const RunExit& e) {
        call.ended = true;
        call.status = e.status;
    }
    call.log = ReadHere("boogie");
    return call;
}

EngineCall StartEngineHere() {
    return CallEngine([] {
        ResetGlobals();
        kread();
        // An allocation result below -0.01 is reported as -1, and anything else as 0.
        return AllocateUnstructuredArrays() < -0.01 ? -1 : 0;
    });
}

void WriteHere(const std::string& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
}

std::string ReadHere(const std::string& name) { return ReadWholeFile(name); }

// A final newline adds no empty entry, but an empty line between two others is kept: a, blank
// line, b gives three entries.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::string Fixture(const std::string& dir, const std::string& name) {
    return ReadWholeFile(std::string(RIVAX_FIXTURES) + "/" + dir + "/" + name);
}
