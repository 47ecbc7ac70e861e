// The status of a run that a sanitizer stopped (the sanitizer build only).
// Left to their defaults, AddressSanitizer and UndefinedBehaviorSanitizer end
// the process with 1, the status of a normal end: a run stopped on a memory
// fault would pass for one whose letters all did their work. 66 is no status
// of the engine's (nor -190, which a shell shows as 66).
#pragma once

#define RIVAX_SANITIZER_EXIT_CODE 66

inline constexpr int kSanitizerExitStatus = RIVAX_SANITIZER_EXIT_CODE;
