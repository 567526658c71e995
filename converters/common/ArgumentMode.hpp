#pragma once
// The converters started with arguments: options, one conversion per input
// file, one line per result, and an exit status for scripts (0 all converted,
// 1 some failed, 2 a usage error). Started without arguments they keep their
// dialogue; nothing here runs then.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "IoErrors.hpp"
#include "TextWriter.hpp"

namespace pixelmoor {

// An option of one program beyond the shared ones.
struct ExtraOption {
    const char* longName;  // without the dashes
    char shortName;        // 0: none
    bool takesValue;
};

struct ParsedArguments {
    bool help = false, version = false, quiet = false;
    bool hasOutput = false;
    std::string output;
    std::vector<std::string> inputs;
    std::vector<std::pair<std::string, std::string>> extras;  // long name, value ("" without one)
    std::string usageError;                                    // empty when the arguments are usable
};

ParsedArguments parseArguments(int argc, const char* const* argv, const std::vector<ExtraOption>& extras);

// One conversion: read `source` (a file; standard input was copied to one),
// write `target` ("-": standard output, written as the conversion goes);
// `shownName` and `shownTarget` name them in messages.
struct ConversionJob {
    std::string shownName;
    std::string source;
    std::string target;
    std::string shownTarget;
    // How target is opened: the argument mode resolves it once (case-blind,
    // links followed) for its own check and hands it on resolved.
    WriteMode targetMode = WriteMode::ReplaceSafely;
};

// What a conversion gives back: the count for the success line, or the reason.
struct JobOutcome {
    bool done = false;
    std::string summary;  // e.g. "12 records"
    std::string reason;   // plain words, lower case
};

struct ArgumentProgram {
    const char* name;
    const char* usageLine;  // "usage: ..." without the line end
    const char* helpText;   // what follows the usage line in --help
    std::vector<ExtraOption> extras;
    // Checks the program's own options; empty when they are usable.
    std::string (*checkExtras)(const ParsedArguments&);
    // The output beside an input (input "-": standard output).
    std::string (*outputFor)(const ParsedArguments&, const std::string& input);
    JobOutcome (*convert)(const ParsedArguments&, const ConversionJob&);
    // Standard input longer than this is refused rather than kept.
    std::uint64_t largestInput;
};

int runArgumentMode(const ArgumentProgram& program, int argc, const char* const* argv, std::FILE* out,
                    std::FILE* err);

// The value of the last use of an extra option, or "" (and false) when unused.
bool extraValue(const ParsedArguments& args, const std::string& longName, std::string& value);

// The input's name without its folder's part and extension: "a/b.c.png" -> "a/b.c".
std::string withoutExtension(const std::string& path);
// Lower-case extension with its dot ("" without one).
std::string extensionOf(const std::string& path);

// An input that can be read: "" or why not (not found, permission denied, not a
// regular file).
std::string inputProblem(const std::string& path);
// An output that may be replaced: "" or why not (an existing non-regular file).
std::string outputProblem(const std::string& path);

}  // namespace pixelmoor
