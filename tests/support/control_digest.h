// What a reading of `control` set, as text: every run parameter by name, and
// a hash of each table the data sets fill. Two readings that give the same
// text took the same settings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "state/globals.h"

namespace control_digest {

// Keeps a 64-bit hash in the FNV-1a manner: h starts at a fixed basis, and each byte is xored in
// and then multiplied by a fixed prime, wrapping modulo 2^64. The result therefore depends on byte
// order as well as on byte values.
struct Hash {
    std::uint64_t h = 1469598103934665603ULL;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ULL;
    }
    template <class T>
    void value(const T& v) {
        // Only types with no padding or spare bits are hashed as raw bytes, so equal values always
        // give equal hashes. Floating types fail that trait and are admitted by name, so 0.0 and
        // -0.0 hash differently.
        static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>);
        bytes(&v, sizeof v);
    }
};

// Seventeen significant digits tell any two distinct doubles apart, so a changed setting always
// changes its line; 0.1 prints as 0.10000000000000001.
inline std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline std::string Scalar(const char* name, double v) { return std::string(name) + "=" + Number(v) + "\n"; }

}  // namespace control_digest

// Builds the text in a fixed order so that two digests can be compared as plain strings. First
// comes one name=value line per run parameter, in the order of the parameter lists. Then comes one
// "name #hash" line per table, then one line for the padded records.
inline std::string ControlSettingsDigest() {
    using control_digest::Hash;
    std::string text;
    // What F 206 asked for is kept beside its setting, NoThreads, only to say
    // when the run takes fewer: it is no setting of its own.
#define RIVAX_DIGEST_PARAM(type, name, def) \
    if (std::string(#name) != "ThreadsAsked") text += control_digest::Scalar(#name, static_cast<double>(name));
    // Each parameter list expands the macro once per parameter, and its type and default go
    // unused. Every value passes through double, so integer and real settings print alike.
    RIVAX_PARAMS_F1(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_F50(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_F100(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_F150(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_F200(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_F250(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_F300(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_G(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_K(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_W(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_LETTERS(RIVAX_DIGEST_PARAM)
    RIVAX_PARAMS_Q(RIVAX_DIGEST_PARAM)
#undef RIVAX_DIGEST_PARAM
    // Tables of plain values, hashed whole.
    auto table = [&text](const char* name, const void* p, size_t n) {
        // sizeof name covers the whole table, unused slots included, so two readings agree only if
        // those slots hold the same bytes too. The hash prints as 16 zero-padded hex digits.
        Hash h;
        h.bytes(p, n);
        char line[96];
        std::snprintf(line, sizeof line, "%s #%016llx\n", name, static_cast<unsigned long long>(h.h));
        text += line;
    };
#define RIVAX_DIGEST_TABLE(name) table(#name, &name, sizeof name);
    RIVAX_DIGEST_TABLE(RunChoice)
    RIVAX_DIGEST_TABLE(RunOptions)
    RIVAX_DIGEST_TABLE(F30Values)
    RIVAX_DIGEST_TABLE(OutputIntervals)
    RIVAX_DIGEST_TABLE(Cohesion)
    RIVAX_DIGEST_TABLE(GivenGroupDischarge)
    RIVAX_DIGEST_TABLE(F263GroupValues)
    RIVAX_DIGEST_TABLE(F317Values)
    RIVAX_DIGEST_TABLE(OutputFlags)
    RIVAX_DIGEST_TABLE(WindSpeed)
    RIVAX_DIGEST_TABLE(zdistrib)
    RIVAX_DIGEST_TABLE(BlockSelection)
    RIVAX_DIGEST_TABLE(G26BlockValues)
    RIVAX_DIGEST_TABLE(divisionMPI)
    RIVAX_DIGEST_TABLE(InspaceSizeFactor)
    RIVAX_DIGEST_TABLE(OpenMPSwitches)
    RIVAX_DIGEST_TABLE(G40Pairs)
    RIVAX_DIGEST_TABLE(G41Component)
    RIVAX_DIGEST_TABLE(G41PairCount)
    RIVAX_DIGEST_TABLE(G41Pairs)
    RIVAX_DIGEST_TABLE(G7Records)
    RIVAX_DIGEST_TABLE(G13Regions)
    RIVAX_DIGEST_TABLE(InitialValueSets)
    RIVAX_DIGEST_TABLE(G22Records)
    RIVAX_DIGEST_TABLE(RatingCurves)
    RIVAX_DIGEST_TABLE(RelaxationFactors)
    RIVAX_DIGEST_TABLE(SolverSweeps)
    RIVAX_DIGEST_TABLE(SolverAcceleration)
    RIVAX_DIGEST_TABLE(ConvectionScheme)
    RIVAX_DIGEST_TABLE(Diameter)
    RIVAX_DIGEST_TABLE(FallVelocity)
    RIVAX_DIGEST_TABLE(GrainFractions)
    RIVAX_DIGEST_TABLE(MDataSetValues)
    RIVAX_DIGEST_TABLE(IValues)
    RIVAX_DIGEST_TABLE(Title)
    RIVAX_DIGEST_TABLE(LValues)
    RIVAX_DIGEST_TABLE(BRecords)
    RIVAX_DIGEST_TABLE(P12List)
    RIVAX_DIGEST_TABLE(P13List)
    RIVAX_DIGEST_TABLE(QNames)
    RIVAX_DIGEST_TABLE(QDataSets)
    RIVAX_DIGEST_TABLE(W2Values)
    RIVAX_DIGEST_TABLE(MWall)
    RIVAX_DIGEST_TABLE(FixedPointI)
    RIVAX_DIGEST_TABLE(FixedPointJ)
#undef RIVAX_DIGEST_TABLE
    // Records with padding between their members, member by member.
    {
        // One hash runs over all four record arrays in turn, so the line changes if any of them
        // does. Hashing members one at a time keeps padding bytes, whose contents are unspecified,
        // out of it.
        Hash h;
        for (const G12Record& r : G12Records) h.value(r.group), h.bytes(r.concentration, sizeof r.concentration);
        for (const PlotVariableRecord& r : PlotVariables) h.value(r.level), h.value(r.size), h.value(r.letter);
        for (const HRecord& r : HRecords) {
            h.bytes(r.hvalue, sizeof r.hvalue), h.bytes(r.hint1, sizeof r.hint1), h.bytes(r.hint2, sizeof r.hint2);
            h.value(r.hcount);
        }
        for (const AttractorRecord& r : Attractors) h.value(r.i), h.value(r.j), h.value(r.type), h.value(r.amplitude), h.value(r.decay);
        char line[96];
        std::snprintf(line, sizeof line, "records #%016llx\n", static_cast<unsigned long long>(h.h));
        text += line;
    }
    return text;
}
