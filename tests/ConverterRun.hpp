#pragma once
// Runs a converter as a process, the way a user or a script does: in a given
// folder, with bytes piped to its standard input.
#include <string>

struct ConverterRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
    long maxRssKb = 0;  // peak memory of the process
};

// stdoutPath, when given, replaces the captured output (e.g. "/dev/full").
ConverterRun runConverter(const std::string& program, const std::string& folder, const std::string& input,
                      const std::string& stdoutPath = "");
