/*
 * Forks and execs a converter with its three standard streams tied to files, then turns its wait
 * status into a ConverterRun. runConverterWith packs a call into a ConverterStart for
 * runConverter, which writes the input to a temporary file, passes the process id from
 * startConverter to waitConverter, and reads the output back once the child has ended. With files
 * instead of pipes, neither process can block on a full pipe.
 */
#include "ConverterRun.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.hpp"

uid_t ordinaryUid() {
    if (::geteuid() != 0) return ::geteuid();
    const passwd* p = ::getpwnam("nobody");
    return p ? p->pw_uid : 65534;
}

gid_t ordinaryGid() {
    if (::geteuid() != 0) return ::getegid();
    const passwd* p = ::getpwnam("nobody");
    return p ? p->pw_gid : 65534;
}

pid_t startConverter(const std::string& program, const std::string& folder, const std::string& inPath,
                     const std::string& outPath, const std::string& errPath, const ConverterStart& how) {
    const uid_t uid = ordinaryUid();
    const gid_t gid = ordinaryGid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Opened before root is given up, so an ordinary user's run can still use stream files that
    // only root may open.
    const int fds[3] = {::open(inPath.c_str(), O_RDONLY), ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int i = 0; i < 3; ++i)
        if (fds[i] < 0 || ::dup2(fds[i], i) < 0) ::_exit(126);
    if (how.ordinaryUser && ::geteuid() == 0) {
        // The user id goes last: after setuid has dropped root, setgroups and setgid would be
        // refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }
    if (!how.preload.empty()) {
        ::setenv("LD_PRELOAD", how.preload.c_str(), 1);
        // A sanitized build wants its run time first; the preloaded library only changes open().
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    }
    for (const std::string& e : how.environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& a : how.arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // Entered after the streams are opened, so their relative paths start from the test's folder,
    // but a relative program path starts from this one. Exit code 126 means the setup failed, 127
    // that execv did.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(127);
}

ConverterRun waitConverter(pid_t pid) {
    ConverterRun run;
    // A failed fork leaves exitCode at -1 and signal at 0.
    if (pid < 0) return run;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.maxRssKb = usage.ru_maxrss;
    return run;
}

ConverterRun runConverter(const std::string& program, const std::string& folder, const std::string& input,
                          const std::string& stdoutPath, const ConverterStart& how) {
    TempDir io;
    const std::string in = io / "in", out = stdoutPath.empty() ? io / "out" : stdoutPath, err = io / "err";
    writeFile(in, input);
    ConverterRun run = waitConverter(startConverter(program, folder, in, out, err, how));
    if (stdoutPath.empty()) run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

ConverterRun runConverterWith(const std::string& program, const std::string& folder, const ConverterCall& call) {
    ConverterStart how;
    how.ordinaryUser = call.asNobody;
    how.arguments = call.arguments;
    how.environment = call.environment;
    return runConverter(program, folder, call.input, call.stdoutPath, how);
}
