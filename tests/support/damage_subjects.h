// The files of the input descriptions as the damage table takes them: for
// each, a legal file, the run state it is read in, and its reading as the
// run does it. Each reader's test file registers its file here; the table
// (tests/input/damage_table_test.cpp) damages every one in every way.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct DamageSubject {
    std::string file;  // the name in the project, that of its description
    // A legal file that holds every kind of record the description has.
    std::string legal;
    // Inside a fresh project directory: writes what the file is read with
    // (`control`, a grid) and brings the run to where it reads the file.
    std::function<void()> setUp;
    // Reads the file as the run does and gives what it read, as text: two
    // readings that give the same text took the same values.
    std::function<std::string()> read;
    // Damage kinds (as the table names them) that leave the file legal, with
    // the reason. A reason starting "same: " says the file must read as the
    // undamaged one; any other says it reads, to other values that are
    // still a legal file's (a line deleted from a table of points).
    std::map<std::string, std::string> harmless;
};

std::vector<DamageSubject>& DamageSubjects();

struct RegisterDamageSubject {
    explicit RegisterDamageSubject(DamageSubject subject) { DamageSubjects().push_back(std::move(subject)); }
};
