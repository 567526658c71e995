#pragma once
// Runs a converter as a process, the way a user or a script does: in a given
// folder, with bytes piped to its standard input.
#include <string>
#include <sys/types.h>
#include <vector>

struct ConverterRun {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
    long maxRssKb = 0;  // peak memory of the process
};

// How the process starts.
struct ConverterStart {
    bool ordinaryUser = false;  // when the tests run as root: as nobody, without root's rights
    std::string preload;        // libraries to load first (LD_PRELOAD, ':' between them), to change what the system offers
    std::vector<std::string> arguments = {};    // command-line arguments after the program's name
    std::vector<std::string> environment = {};  // NAME=VALUE added to the test's own
};

// stdoutPath, when given, replaces the captured output (e.g. "/dev/full").
ConverterRun runConverter(const std::string& program, const std::string& folder, const std::string& input,
                          const std::string& stdoutPath = "", const ConverterStart& how = {});

// Starts the program with standard input from inPath and output to outPath and
// errPath; returns its process id (or -1). waitConverter collects the end.
pid_t startConverter(const std::string& program, const std::string& folder, const std::string& inPath,
                     const std::string& outPath, const std::string& errPath, const ConverterStart& how = {});
ConverterRun waitConverter(pid_t pid);

// The user and group an ordinary user's test runs as (nobody's, when run as root;
// the current ones otherwise).
uid_t ordinaryUid();
gid_t ordinaryGid();

// The same with command-line arguments; asNobody runs it as an ordinary user
// (when the test runs as root), for permission checks.
struct ConverterCall {
    std::vector<std::string> arguments;
    std::string input = "";
    std::string stdoutPath = "";
    bool asNobody = false;
    std::vector<std::string> environment = {};  // NAME=VALUE added to the test's own
};
ConverterRun runConverterWith(const std::string& program, const std::string& folder, const ConverterCall& call);
