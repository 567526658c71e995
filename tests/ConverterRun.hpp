#pragma once
// Runs a converter as a process, the way a user or a script does: in a given
// folder, with bytes piped to its standard input.
#include <string>
#include <vector>

struct ConverterRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
    long maxRssKb = 0;  // peak memory of the process
};

// stdoutPath, when given, replaces the captured output (e.g. "/dev/full").
ConverterRun runConverter(const std::string& program, const std::string& folder, const std::string& input,
                      const std::string& stdoutPath = "");

// The same with command-line arguments; asNobody runs it as the user nobody
// (when the test runs as root), for permission checks.
struct ConverterCall {
    std::vector<std::string> arguments;
    std::string input = "";
    std::string stdoutPath = "";
    bool asNobody = false;
    std::vector<std::string> environment = {};  // NAME=VALUE added to the test's own
};
ConverterRun runConverterWith(const std::string& program, const std::string& folder, const ConverterCall& call);
