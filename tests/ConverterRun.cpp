#include "ConverterRun.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.hpp"

ConverterRun runConverter(const std::string& program, const std::string& folder, const std::string& input,
                      const std::string& stdoutPath) {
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
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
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
