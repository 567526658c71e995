#include "ConverterRun.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.hpp"

namespace {
constexpr uid_t kNobody = 65534;
}

ConverterRun runConverter(const std::string& program, const std::string& folder, const std::string& input,
                      const std::string& stdoutPath) {
    return runConverterWith(program, folder, ConverterCall{{}, input, stdoutPath, false});
}

ConverterRun runConverterWith(const std::string& program, const std::string& folder, const ConverterCall& call) {
    const std::string& input = call.input;
    const std::string& stdoutPath = call.stdoutPath;
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& a : call.arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::vector<const char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const std::string& e : call.environment) envp.push_back(e.c_str());
    envp.push_back(nullptr);
    TempDir io;
    const std::string in = io / "in", out = stdoutPath.empty() ? io / "out" : stdoutPath, err = io / "err";
    writeFile(in, input);
    ConverterRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fds[3] = {::open(in.c_str(), O_RDONLY), ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                            ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
        for (int i = 0; i < 3; ++i)
            if (fds[i] < 0 || ::dup2(fds[i], i) < 0) ::_exit(126);
        if (call.asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(126);
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execve(program.c_str(), const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
        ::_exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.maxRssKb = usage.ru_maxrss;
    if (stdoutPath.empty()) run.out = readFile(out);
    run.err = readFile(err);
    return run;
}
