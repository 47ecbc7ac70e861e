// The sanitizer build's own default options, read before the environment's:
// whatever ASAN_OPTIONS or UBSAN_OPTIONS a user or a test sets, a report
// ends the process with kSanitizerExitStatus unless they name another
// exit code. Each executable pulls these in from the engine library (the
// link asks for them by name).
#include "base/sanitizer_defaults.h"

#ifdef RIVAX_SANITIZE

#define RIVAX_TEXT(x) #x
#define RIVAX_NUMBER_TEXT(x) RIVAX_TEXT(x)

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "exitcode=" RIVAX_NUMBER_TEXT(RIVAX_SANITIZER_EXIT_CODE);
}

// An undefined operation stops the run (the build does not recover from
// one either) with the same status.
__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:exitcode=" RIVAX_NUMBER_TEXT(RIVAX_SANITIZER_EXIT_CODE);
}

}  // extern "C"

#endif
