// The words of the text files the engine writes, as the tests read them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The blank-separated words of `text` (a line, or a whole file: line ends
// are blanks too).
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}
