// Output files appear complete or not at all: the text goes to a temporary
// name beside the target and is renamed into place once it is closed, so a
// run that dies (or a full disk) never leaves a half-written file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

class OutputFile {
public:
    // Opens the temporary file; test the object before writing. Temporary
    // files of `name` left by processes that no longer run are removed. The
    // file that replaces an existing `name` gets its permission bits, the
    // set-user-ID, set-group-ID and sticky bits with them as far as the
    // system lets the user give them (and, where the user may give it, its
    // owner); a `name` that its user may not write is not replaced: the
    // object then tests false.
    explicit OutputFile(std::string name);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    explicit operator bool() const { return fp_ != nullptr; }
    FILE* get() const { return fp_; }
    const std::string& name() const { return name_; }

    // Closes the file and renames it into place. False when any write, the
    // close or the rename failed; the target is then left as it was.
    bool commit();

private:
    void discard();
    void release();

    std::string name_;
    std::string temp_;
    FILE* fp_ = nullptr;
    int slot_ = -1;  // the temporary name's entry for the stop-signal handler
};

// Writes `name` whole through `body`. False when it cannot be created or
// written; the target is then left as it was.
bool WriteOutputFile(const std::string& name, const std::function<void(FILE*)>& body);

// Opens an output that is written in place (a log or a time series that
// grows while the run goes on), afresh or for appending, without ever
// following a link: the project's files must not lead the run to write
// outside it. Null when `name` is a symbolic link (errno ELOOP), a file with
// more than one name (a hard link, errno EMLINK), not a regular file, or
// cannot be opened; a refused file is left as it was.
FILE* OpenRegularNoFollow(const char* name, bool append);

// True for the errno of OpenRegularNoFollow that refuses a link of either
// kind.
bool IsLinkRefusal(int error);

// The kind of link that `name` is: "symbolic", "hard" (a regular file with
// more than one name) or null for neither (or no such entry). The tools
// refuse to write through either, as the engine refuses them for its log.
const char* LinkKind(const char* name);

// What `name` is when it is there but is no regular file, for a writer to
// refuse it by name before it writes anything: "a directory", "a named
// pipe", "a socket" or "a device"; null for a regular file or no such entry.
// An output replaces a symbolic link (null without `followLinks`); a file
// that is kept and read through its link is judged by what the link leads to.
const char* NotAFileKind(const char* name, bool followLinks);

// The same, but a symbolic or hard link of that name is replaced by a new
// regular file, as a renamed output replaces it; the file it leads to is not
// touched.
FILE* OpenPlainOutput(const char* name, bool append);

// A descriptor 0, 1 or 2 its caller closed (`>&-`) would go to the next file
// the process opens, the project's lock or a result, and the progress lines
// with it: each is held on /dev/null instead. First thing in a program.
void KeepStandardDescriptors();

// A write past the file-size limit (`ulimit -f`) would end the process by
// SIGXFSZ in the middle of the write, without a word and with its temporary
// file left behind. Ignored, the write fails with EFBIG as on a full disk
// and the writer's own failure ends the run. First thing in a program, with
// KeepStandardDescriptors.
void IgnoreFileSizeSignal();

// The logs written in place beside `boogie` (`boogie.bed`, `bootime`,
// `quorva`, `boogie-t`, `timeo`, `test`) lose no line unseen, as `boogie`
// does not: a log that cannot be opened or written ends the run with status
// -3, its name in the status text and in `boogie`.
//
// OpenPlainOutput, or the end of the run when `name` cannot be opened.
FILE* OpenSideLog(const char* name, bool append);
// Ends the run for the side log `name` that cannot be opened.
[[noreturn]] void FailSideLogUnavailable(const char* name);
// Closes `fp`; when a write to it or the close failed (a full disk), ends the run.
void CloseSideLog(FILE* fp, const char* name);

// Test seam: when set and it answers true for `name`, an output written in
// place (OpenRegularNoFollow, OpenPlainOutput, the log) is opened on
// /dev/full instead, where every write fails as on a full disk.
using InPlaceOutputFaultHook = bool (*)(const char* name);
void SetInPlaceOutputFaultHook(InPlaceOutputFaultHook hook);

// Test seam: when set, commit() calls it with the target name and the open
// temporary file before anything is closed or renamed, where a run that is
// killed or meets a full disk mid-write would be. Returning false makes the
// write fail.
using OutputFileFaultHook = bool (*)(const std::string& name, FILE* fp);
void SetOutputFileFaultHook(OutputFileFaultHook hook);

// A numbered file name: `prefix`, n zero-padded to `width` digits, `suffix`
// ("result." 3 4 "" gives "result.0003").
std::string NumberedName(const std::string& prefix, int n, int width, const std::string& suffix);

// The first numbered name for n = 0..maxNumber that names no existing file;
// empty when every one is taken.
std::string FirstFreeNumberedName(const std::string& prefix, int width, const std::string& suffix, int maxNumber);
