// In the sanitizer build a sanitizer report ends the process with a status
// of its own, never with 1, the status of a normal end: also where the
// environment sets options of its own without an exit code.
#include <gtest/gtest.h>

#include <string>

#include "base/sanitizer_defaults.h"
#include "tests/support/project_dir.h"

namespace {

struct FaultCase {
    const char* name;
    const char* fault;
    const char* environment;  // as a test or a user might set it
    const char* report;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SanitizerStop : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SanitizerStop, EndsWithTheSanitizersOwnStatus) {
#ifndef RIVAX_SANITIZER_FAULT_BINARY
    GTEST_SKIP() << "the sanitizer build only";
#else
    const FaultCase& c = GetParam();
    const ShellRun r = RunShell(std::string("env -u ASAN_OPTIONS -u UBSAN_OPTIONS ") + c.environment +
                                " '" RIVAX_SANITIZER_FAULT_BINARY "' " + c.fault);
    EXPECT_EQ(r.status, kSanitizerExitStatus) << r.out;
    EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SanitizerStop,
    ::testing::Values(FaultCase{"AddressWithoutOptions", "address", "", "AddressSanitizer: heap-buffer-overflow"},
                      FaultCase{"AddressWithLeaksOff", "address", "ASAN_OPTIONS=detect_leaks=0",
                                "AddressSanitizer: heap-buffer-overflow"},
                      FaultCase{"UndefinedWithoutOptions", "undefined", "", "runtime error: signed integer overflow"},
                      FaultCase{"UndefinedWithStackTraces", "undefined", "UBSAN_OPTIONS=print_stacktrace=1",
                                "runtime error: signed integer overflow"}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

}  // namespace
