// rivax-channel DIR [key=value ...]: writes a rectangular-channel project
// (control, unstruc, koordina) into DIR, e.g.
//   rivax-channel examples/channel along=8 across=3 z=5 version=3 letters=UHX
// Each control=LINE appends LINE to `control` as a data set of its own. A
// DIR that does not exist yet is made, with its parents.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "base/text_input.h"
#include "tools/channel_project.h"

namespace {

int Usage(FILE* to = stderr) {
    std::fprintf(to,
                 "usage: rivax-channel DIR [along=N] [across=N] [z=N] [length=M] [width=M] [depth=M]\n"
                 "                     [bed=M] [slope=S] [x0=M] [y0=M] [version=3|4] [discharge=Q] [letters=F2]\n"
                 "                     [control=LINE ...]\n");
    return 2;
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    // An option is not a directory to write a project into.
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) {
        Usage(stdout);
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
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "rivax-channel: cannot make the directory %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    try {
        std::string why;
        if (!WriteChannelProject(argv[1], spec, &why)) {
            std::fprintf(stderr, "rivax-channel: cannot write the project into %s: %s\n", argv[1], why.c_str());
            return 1;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "rivax-channel: out of memory for a grid of %d x %d columns of %d layers\n",
                     spec.columnsAlong, spec.columnsAcross, spec.gridLinesZ - 2);
        return 1;
    }
    return 0;
}
