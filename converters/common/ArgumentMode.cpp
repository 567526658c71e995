/*
 * Runs a converter from its command line: parses the arguments, checks them as a whole, then
 * converts the inputs one after another. The particular converter comes in as an ArgumentProgram,
 * whose callbacks check its own options, name the output and do the conversion. Standard input is
 * first copied to an unnamed file, so a callback is handed a path in either case. A wrong command
 * line stops the run before any conversion, while a picture that fails is reported and the next
 * one still gets its turn.
 */
#include "ArgumentMode.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "FileNames.hpp"

namespace pixelmoor {

#ifndef PIXELMOOR_VERSION
// Must be a string literal, since the --version text joins it to its neighbour at compile time.
#define PIXELMOOR_VERSION "unknown"
#endif

namespace {

constexpr std::size_t kCopyBuffer = std::size_t(1) << 20;
constexpr char kStandardStream[] = "-";

// A lone -- is too short to count; it ends the options instead.
bool isLongOption(const std::string& a) { return a.size() > 2 && a[0] == '-' && a[1] == '-'; }

const ExtraOption* findLong(const std::vector<ExtraOption>& extras, const std::string& name) {
    for (const ExtraOption& o : extras)
        if (name == o.longName) return &o;
    return nullptr;
}

const ExtraOption* findShort(const std::vector<ExtraOption>& extras, char c) {
    // A shortName of 0 means the option has no short form.
    for (const ExtraOption& o : extras)
        if (o.shortName && o.shortName == c) return &o;
    return nullptr;
}

// One pass over argv. `at` is the argument being read, and valueFor moves it on when an option
// takes the next argument as its value. Errors go into args.usageError, which ends the loop in
// run.
struct Parser {
    const std::vector<ExtraOption>& extras;
    ParsedArguments args;
    int argc;
    const char* const* argv;
    int at = 1;

    // The value after an option: glued to it or the next argument.
    bool valueFor(const std::string& option, const std::string& glued, bool hasGlued, std::string& value) {
        // Glued wins even when empty: --output= gives an empty value, refused later by
        // usageProblem, and does not swallow the next argument.
        if (hasGlued) {
            value = glued;
            return true;
        }
        if (at + 1 >= argc) {
            args.usageError = "option " + option + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, so -o - names standard output.
        value = argv[++at];
        return true;
    }

    // True means the name is one of the options common to the converters, even if its use was
    // wrong; the error is then in usageError and option must not look further.
    bool shared(const std::string& name, const std::string& shown, const std::string& glued, bool hasGlued) {
        if (name == "help") args.help = true;
        else if (name == "version") args.version = true;
        else if (name == "quiet") args.quiet = true;
        else if (name == "output") {
            if (!valueFor(shown, glued, hasGlued, args.output)) return true;
            args.hasOutput = true;
        } else return false;
        if (hasGlued && name != "output") args.usageError = "option " + shown + " takes no value";
        return true;
    }

    void option(const std::string& name, const std::string& shown, const std::string& glued, bool hasGlued) {
        // The common names come first, so an extra option of the same name would never be reached.
        if (shared(name, shown, glued, hasGlued)) return;
        const ExtraOption* o = findLong(extras, name);
        if (!o) {
            args.usageError = "unknown option " + shown;
            return;
        }
        std::string value;
        if (o->takesValue && !valueFor(shown, glued, hasGlued, value)) return;
        if (!o->takesValue && hasGlued) {
            args.usageError = "option " + shown + " takes no value";
            return;
        }
        // Repeats are kept in order; extraValue lets the last one win.
        args.extras.emplace_back(o->longName, value);
    }

    // "-q", "-o FILE", "-oFILE", "-f png"
    void shortOption(const std::string& a) {
        const char c = a[1];
        const std::string rest = a.substr(2);
        const std::string shown = std::string("-") + c;
        // Short forms are turned into long names, so that option handles both spellings.
        const char* name = c == 'h' ? "help" : c == 'q' ? "quiet" : c == 'o' ? "output" : nullptr;
        if (!name)
            if (const ExtraOption* o = findShort(extras, c)) name = o->longName;
        if (!name) {
            args.usageError = "unknown option " + shown;
            return;
        }
        const bool takesValue = c == 'o' || (findLong(extras, name) && findLong(extras, name)->takesValue);
        // Short options cannot be bundled: -qo leaves the rest "o" after q, which takes no value,
        // and is refused as a whole.
        if (!takesValue && !rest.empty()) {
            args.usageError = "unknown option " + a;
            return;
        }
        option(name, shown, rest, !rest.empty());
    }

    void run() {
        bool optionsEnd = false;
        for (; at < argc && args.usageError.empty(); ++at) {
            const std::string a = argv[at];
            // The order of the tests matters: a lone - is an input although it starts with a dash,
            // and after -- everything is an input, so a file named -q can be given.
            if (optionsEnd || a == kStandardStream || a.empty() || a[0] != '-') {
                args.inputs.push_back(a);
            } else if (a == "--") {
                optionsEnd = true;
            } else if (isLongOption(a)) {
                // Only the first = divides: --output=a=b has it at 8, giving the name "output" (6
                // characters from 2) and the value "a=b".
                const std::size_t eq = a.find('=');
                const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
                option(name, "--" + name, eq == std::string::npos ? "" : a.substr(eq + 1), eq != std::string::npos);
            } else {
                shortOption(a);
            }
        }
    }
};

std::string usageProblem(const ParsedArguments& a) {
    // A parse error outranks --help, but --help and --version need no input file, so the remaining
    // checks are skipped for them.
    if (!a.usageError.empty() || a.help || a.version) return a.usageError;
    if (a.inputs.empty()) return "no input file";
    if (a.hasOutput && a.inputs.size() > 1) return "-o takes one input file, not " + std::to_string(a.inputs.size());
    if (a.hasOutput && a.output.empty()) return "-o needs a file name";
    int fromStandardInput = 0;
    // Adds 1 for each "-" among the inputs.
    for (const std::string& in : a.inputs) fromStandardInput += in == kStandardStream;
    if (fromStandardInput > 1) return "standard input can be read only once";
    return "";
}

// Standard input kept in an unnamed file of the temporary folder: every reader
// sees a regular, seekable file, nothing is held in memory, and no name is left
// behind whatever ends the process.
struct SpooledInput {
    int fd = -1;
    ~SpooledInput() {
        if (fd >= 0) ::close(fd);
    }
    // Opening this path gives the reader its own position at the start of the file, although fd
    // itself stands at the end after the copy. It works only while fd is open, so the SpooledInput
    // must outlive the conversion.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

int openUnnamed(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These three errors can mean that the kernel or file system has no unnamed files; others,
    // such as a missing folder, are returned as they are.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // Without unnamed files: a named one, unnamed at once, with the signals
    // that end the program held back meanwhile.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signo : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signo);
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    std::string pattern = dir + "/pixelmoor-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    // Kept because unlink may change errno, which the caller reads when the result is negative.
    const int e = errno;
    if (named >= 0) ::unlink(pattern.c_str());
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = e;
    return named;
}

// Copies standard input into `to`, at most `limit` bytes; "" or why not.
std::string copyStandardInput(int to, std::uint64_t limit) {
    const std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.get(), kCopyBuffer);
        if (n == 0) return "";
        if (n < 0) {
            if (errno == EINTR) continue;
            return "cannot read standard input: " + describeErrno(errno);
        }
        total += std::uint64_t(n);
        // Tested before writing, so the file never grows past the limit; exactly `limit` bytes are
        // accepted.
        if (total > limit) return "too large (more than " + std::to_string(limit) + " bytes)";
        // A write may take only part of the buffer, so the rest is offered again until all n bytes
        // are out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.get() + done, std::size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return "cannot keep standard input: " + describeErrno(errno);
            }
            done += w;
        }
    }
}

std::string spoolStandardInput(SpooledInput& t, std::uint64_t limit) {
    const char* dir = std::getenv("TMPDIR");
    t.fd = openUnnamed(dir && *dir ? dir : "/tmp");
    if (t.fd < 0) return "cannot make a temporary file: " + describeErrno(errno);
    return copyStandardInput(t.fd, limit);
}

// The file a name stands for, as the writers find it (case-blind, links followed).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
    // Compares exists as well, so a file that was not found never equals one that was.
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identityOf(const std::string& path) {
    struct stat st;
    FileIdentity id;
    if (::stat(resolveIgnoringCase(path).c_str(), &st) == 0) id = {st.st_dev, st.st_ino, true};
    return id;
}

void line(std::FILE* f, const std::string& text) {
    std::fputs(text.c_str(), f);
    std::fputc('\n', f);
    // Flushed at once, so that messages on out and err appear in the order they were made.
    std::fflush(f);
}

// Converts one input and reports its failure on err; false leaves the other inputs unaffected. The
// checks run before p.convert, so an unsuitable input or output is refused without decoding
// anything.
bool convertOne(const ArgumentProgram& p, const ParsedArguments& args, const std::string& input,
                const std::vector<FileIdentity>& inputs, std::FILE* out, std::FILE* err) {
    const bool fromStandardInput = input == kStandardStream;
    ConversionJob job{fromStandardInput ? "standard input" : input, input,
                      args.hasOutput ? args.output : p.outputFor(args, input), ""};
    const bool toStandardOutput = job.target == kStandardStream;
    job.shownTarget = toStandardOutput ? "standard output" : job.target;
    auto fail = [&](const std::string& reason) {
        line(err, std::string(p.name) + ": " + job.shownName + ": " + reason);
        return false;
    };
    // Declared at this level so that its descriptor stays open until after the conversion.
    SpooledInput spooled;
    if (fromStandardInput) {
        if (std::string why = spoolStandardInput(spooled, p.largestInput); !why.empty()) return fail(why);
        job.source = spooled.path();
    } else if (std::string why = inputProblem(input); !why.empty()) {
        return fail(why);
    }
    if (!toStandardOutput) {
        if (std::string why = outputProblem(job.target); !why.empty()) return fail(job.target + ": " + why);
        // Resolved as the writer would resolve it, once; the writer takes it as it is.
        const std::string resolved = resolveForWriting(job.target);
        struct stat st;
        // Device and inode are compared, not names, so a link to an input is caught too. If stat
        // fails there is no file found to replace.
        if (::stat(resolved.c_str(), &st) == 0)
            for (const FileIdentity& in : inputs)
                if (in == FileIdentity{st.st_dev, st.st_ino, true}) return fail(job.target + ": would replace its own input");
        job.target = resolved;
        job.targetMode = WriteMode::ReplaceResolved;
    }
    JobOutcome outcome;
    // A reader that stops early (head) ends the converter quietly, as it does
    // other tools; the output has no temporary to leave behind.
    if (toStandardOutput) {
        std::fflush(out);
        std::signal(SIGPIPE, SIG_DFL);
    }
    // Running out of memory fails this picture alone; the loop goes on to the next.
    try {
        outcome = p.convert(args, job);
    } catch (const std::bad_alloc&) {
        outcome = {false, "", "too large for the memory"};
    }
    if (!outcome.done) return fail(outcome.reason);
    // With standard output as the target the summary would land among the raster's bytes, so it is
    // left out.
    if (!toStandardOutput && !args.quiet)
        line(out, job.shownName + ": wrote " + job.target + " (" + outcome.summary + ")");
    return true;
}

}  // namespace

ParsedArguments parseArguments(int argc, const char* const* argv, const std::vector<ExtraOption>& extras) {
    Parser parser{extras, {}, argc, argv};
    parser.run();
    return parser.args;
}

bool extraValue(const ParsedArguments& args, const std::string& longName, std::string& value) {
    // The loop runs to the end, so of several values the last is returned; an absent option clears
    // value.
    bool found = false;
    for (const auto& [name, v] : args.extras)
        if (name == longName) {
            value = v;
            found = true;
        }
    if (!found) value.clear();
    return found;
}

std::string withoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the first character of the last path part: a.b/photo has its dot at
    // 1 and base 4, so it stays whole, while photo.tar.gz loses only .gz.
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    return dot == std::string::npos || dot <= base ? path : path.substr(0, dot);
}

std::string extensionOf(const std::string& path) {
    // What withoutExtension cut off, dot included: Photo.PNG gives .png, and a name without
    // extension gives "".
    std::string ext = path.substr(withoutExtension(path).size());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

std::string inputProblem(const std::string& path) {
    const std::string real = resolveIgnoringCase(path);
    // Opening, rather than only stat, also shows missing read permission. O_NONBLOCK keeps a named
    // pipe without a writer from blocking here.
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return describeErrno(errno);
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? "" : S_ISDIR(st.st_mode) ? "is a folder, not a regular file" : "not a regular file";
}

std::string outputProblem(const std::string& path) {
    struct stat st;
    // A failed stat is no problem at this point, since the output usually does not exist yet.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return S_ISDIR(st.st_mode) ? "is a folder, not a regular file" : "not a regular file";
}

// Returns the exit status: 2 for wrong arguments, 1 when a conversion or writing to out failed,
// otherwise 0.
int runArgumentMode(const ArgumentProgram& p, int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    const ParsedArguments args = parseArguments(argc, argv, p.extras);
    std::string problem = usageProblem(args);
    // The converter's own check sees only arguments that passed the common ones.
    if (problem.empty() && !args.help && !args.version && p.checkExtras) problem = p.checkExtras(args);
    if (!problem.empty()) {
        line(err, std::string(p.name) + ": " + problem);
        line(err, p.usageLine);
        line(err, std::string("Try '") + p.name + " --help' for more information.");
        return 2;
    }
    if (args.help) {
        line(out, p.usageLine);
        std::fputs(p.helpText, out);
        return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
    }
    if (args.version) {
        line(out, std::string(p.name) + " (Pixelmoor) " PIXELMOOR_VERSION);
        return std::ferror(out) ? 1 : 0;
    }
    // No output may replace a file that is read in the same run.
    std::vector<FileIdentity> inputs;
    // Collected for all inputs before the first conversion, so an early output cannot replace a
    // later input. Missing files are left out here and reported by convertOne.
    for (const std::string& input : args.inputs)
        if (input != kStandardStream)
            if (const FileIdentity id = identityOf(input); id.exists) inputs.push_back(id);
    bool allDone = true;
    // convertOne stands before &&, otherwise the first failure would skip the inputs after it.
    for (const std::string& input : args.inputs) allDone = convertOne(p, args, input, inputs, out, err) && allDone;
    // Buffered output can fail as late as this flush, for example on a full disk.
    if (std::fflush(out) != 0 || std::ferror(out)) allDone = false;
    return allDone ? 0 : 1;
}

}  // namespace pixelmoor
