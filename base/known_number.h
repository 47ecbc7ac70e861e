// Reading a number where another reading of the same bytes may already hold
// it, so that a word is converted once.
#pragma once

#include <cstdio>
#include <functional>

#include "base/text_input.h"

// A word whose number another reading of the same bytes already holds:
// given where the word starts in the stream and how long it is, stores that
// number into `v` and returns true, or returns false when it holds none of
// `v`'s kind for exactly that word.
using KnownNumber = std::function<bool(long start, long length, const ValueRef& v)>;

// ReadNumberWord, taking the number from `known` where it holds one; only a
// word it does not hold is converted here.
NumberWord ReadNumberWord(FILE* fp, const ValueRef& v, const char* ends, const KnownNumber& known);
