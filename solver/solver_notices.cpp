/*
 * Logs each distinct notice text once, on its first call.
 */
#include "solver/solver_notices.h"

#include <set>
#include <string>

#include "base/log.h"

void NoticeOnce(const char* text) {
    // Compares by text content, so the same string from any pointer counts once.
    static std::set<std::string> given;
    if (given.insert(text).second) LogAppend("%s", text);
}
