// The figures the manual quotes from runs, each with the run that gives it
// and how it is read from that run's files (tests/fixtures/manual_figures.tsv),
// so that a change which moves a figure is found before a reader finds it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/project_dir.h"

// One figure as a page prints it.
struct ManualFigure {
    int line = 0;          // its line in the table
    std::string page;      // from the repository's top: README.md, docs/control.md
    std::string printed;   // the text around it, as the page has it (line breaks as blanks)
    std::string figure;    // the figure itself, within `printed`, digits as printed
    std::string run;       // the name of the run that gives it
    std::string read;      // how it is read from that run's files
    std::string measured;  // "quick", or "long COMMIT": the commit it was last measured on
};

// A run: steps on a fresh scratch project, in order.
struct FigureRun {
    int line = 0;
    std::string name;
    std::vector<std::string> steps;
};

struct FigureTable {
    std::vector<ManualFigure> figures;
    std::map<std::string, FigureRun> runs;
    std::vector<std::string> faults;  // lines that are neither a figure nor a run, named
};

std::string FigureTablePath();
FigureTable ReadFigureTable(const std::string& path);

bool IsLongFigure(const ManualFigure& f);
// The commit a long figure was measured on ("" for a quick one or none).
std::string MeasuredCommit(const ManualFigure& f);

// A page's text with every run of blanks and line ends made one blank, as
// the table's `printed` texts are written.
std::string PageText(const std::string& page);

// `value` written with the digits `figure` shows (its decimals, or its
// mantissa's in the e form; thousands commas left out), to be compared with
// `figure` without its commas. Empty when `figure` is not a number.
std::string AsPrinted(double value, const std::string& figure);
std::string WithoutCommas(const std::string& figure);

// Why a row does not stand as written: its page lacks the text, the text
// lacks the figure, the run is unknown, the reading cannot be parsed, a long
// row has no commit. Empty when it stands.
std::string RowFault(const FigureTable& table, const ManualFigure& f);

// The runs of a table, each made once (with the runs it starts from) in a
// scratch project of its own and kept for the figures read from it.
class FigureRuns {
public:
    explicit FigureRuns(const FigureTable& table) : table_(table) {}

    // Why the run could not be made as its steps say, or "".
    std::string Make(const std::string& name);

    // The value `f` reads from its run (made first when it is not), or why
    // there is none in `why`.
    bool Read(const ManualFigure& f, double* value, std::string* why);

    // Why the run does not give the figure to its printed digits, or "".
    std::string Check(const ManualFigure& f);

private:
    struct Made {
        std::unique_ptr<ProjectDir> dir;
        std::string out;    // standard output of its last engine run
        std::string fault;  // why it could not be made
    };
    std::string FileText(const std::string& run, const std::string& file);
    bool ReadOne(const std::string& run, const std::string& read, double* value, std::string* why);

    const FigureTable& table_;
    std::map<std::string, Made> made_;
};
