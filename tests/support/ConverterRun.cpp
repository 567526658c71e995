/*
 * Runs a converter as a child process with its three standard streams tied to files, then reports
 * how it ended. runConverterWith turns a call into a ConverterStart for runConverter, which stores
 * the input in a temporary folder, chains startConverter and waitConverter, and reads the captured
 * files back. A root test that asks for an ordinary user gets copies of the program and its
 * preloaded libraries, run under another user id.
 */
#include "ConverterRun.hpp"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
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

namespace {

// The user nobody may be unable to reach the build tree (a clone in a private
// folder, or under /root): its runs start a copy kept in a folder of the test's own.
const std::string& copyForOrdinaryUser(const std::string& file) {
    static TempDir folder;
    // Map entries keep their address as others are added, so startConverter can hold the program's
    // path while the libraries are copied.
    static std::map<std::string, std::string> copies;
    auto [at, fresh] = copies.try_emplace(file);
    if (!fresh) return at->second;
    namespace fs = std::filesystem;
    const std::string copy = folder / fs::path(file).filename().string();
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    // mkdtemp creates the folder with mode 0700, which would keep the other user out.
    if (::chmod(folder.path.c_str(), 0755) != 0 || ::chmod(copy.c_str(), 0755) != 0)
        throw std::runtime_error("cannot open " + copy + " to other users");
    at->second = copy;
    return at->second;
}

}  // namespace

pid_t startConverter(const std::string& program, const std::string& folder, const std::string& inPath,
                     const std::string& outPath, const std::string& errPath, const ConverterStart& how) {
    const uid_t uid = ordinaryUid();
    const gid_t gid = ordinaryGid();
    const bool asOther = how.ordinaryUser && ::geteuid() == 0;
    const std::string& path = asOther ? copyForOrdinaryUser(program) : program;
    std::string preload = how.preload;
    if (asOther) {
        preload.clear();
        // For "/a/x.so:/b/y.so" the first piece is characters 0 to 6 and from becomes 8; the
        // second find fails, min gives the size 15, and from = 16 ends the loop.
        for (std::size_t from = 0; from < how.preload.size();) {
            const std::size_t to = std::min(how.preload.find(':', from), how.preload.size());
            preload += (preload.empty() ? "" : ":") + copyForOrdinaryUser(how.preload.substr(from, to - from));
            from = to + 1;
        }
    }
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Opened before the change of user and of folder, so root's rights still apply and relative
    // paths mean the test's own folder.
    const int fds[3] = {::open(inPath.c_str(), O_RDONLY), ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                        ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)};
    for (int i = 0; i < 3; ++i)
        if (fds[i] < 0 || ::dup2(fds[i], i) < 0) ::_exit(126);
    if (asOther) {
        // The user id goes last: once it is given up, the process may no longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
    }
    if (!preload.empty()) {
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        // A sanitized build wants its run time first; the preloaded library only changes open().
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    }
    // putenv keeps the pointer instead of copying, which holds because the strings live until
    // execv. Coming after setenv, an entry here replaces a variable set above.
    for (const std::string& e : how.environment) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<const char*> argv{path.c_str()};
    for (const std::string& a : how.arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // Exit code 126 means the set-up failed, 127 that the program could not be started.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execv(path.c_str(), const_cast<char* const*>(argv.data()));
    ::_exit(127);
}

ConverterRun waitConverter(pid_t pid) {
    ConverterRun run;
    if (pid < 0) return run;
    int status = 0;
    struct rusage usage {};
    // A failed fork or wait leaves exitCode -1 and signal 0; a process killed by SIGKILL gives
    // exitCode -1 and signal 9.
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
