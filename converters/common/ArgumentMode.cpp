#include "ArgumentMode.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "FileNames.hpp"

namespace pixelmoor {

#ifndef PIXELMOOR_VERSION
#define PIXELMOOR_VERSION "unknown"
#endif

namespace {

constexpr std::size_t kCopyBuffer = std::size_t(1) << 20;
constexpr char kStandardStream[] = "-";

bool isLongOption(const std::string& a) { return a.size() > 2 && a[0] == '-' && a[1] == '-'; }

const ExtraOption* findLong(const std::vector<ExtraOption>& extras, const std::string& name) {
    for (const ExtraOption& o : extras)
        if (name == o.longName) return &o;
    return nullptr;
}

const ExtraOption* findShort(const std::vector<ExtraOption>& extras, char c) {
    for (const ExtraOption& o : extras)
        if (o.shortName && o.shortName == c) return &o;
    return nullptr;
}

struct Parser {
    const std::vector<ExtraOption>& extras;
    ParsedArguments args;
    int argc;
    const char* const* argv;
    int at = 1;

    // The value after an option: glued to it or the next argument.
    bool valueFor(const std::string& option, const std::string& glued, bool hasGlued, std::string& value) {
        if (hasGlued) {
            value = glued;
            return true;
        }
        if (at + 1 >= argc) {
            args.usageError = "option " + option + " needs a value";
            return false;
        }
        value = argv[++at];
        return true;
    }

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
        args.extras.emplace_back(o->longName, value);
    }

    // "-q", "-o FILE", "-oFILE", "-f png"
    void shortOption(const std::string& a) {
        const char c = a[1];
        const std::string rest = a.substr(2);
        const std::string shown = std::string("-") + c;
        const char* name = c == 'h' ? "help" : c == 'q' ? "quiet" : c == 'o' ? "output" : nullptr;
        if (!name)
            if (const ExtraOption* o = findShort(extras, c)) name = o->longName;
        if (!name) {
            args.usageError = "unknown option " + shown;
            return;
        }
        const bool takesValue = c == 'o' || (findLong(extras, name) && findLong(extras, name)->takesValue);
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
            if (optionsEnd || a == kStandardStream || a.empty() || a[0] != '-') {
                args.inputs.push_back(a);
            } else if (a == "--") {
                optionsEnd = true;
            } else if (isLongOption(a)) {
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
    if (!a.usageError.empty() || a.help || a.version) return a.usageError;
    if (a.inputs.empty()) return "no input file";
    if (a.hasOutput && a.inputs.size() > 1) return "-o takes one input file, not " + std::to_string(a.inputs.size());
    if (a.hasOutput && a.output.empty()) return "-o needs a file name";
    int fromStandardInput = 0;
    for (const std::string& in : a.inputs) fromStandardInput += in == kStandardStream;
    if (fromStandardInput > 1) return "standard input can be read only once";
    return "";
}

// A file in the temporary folder, removed when this goes.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};

bool makeTemporary(TemporaryFile& t, int& fd) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/pixelmoor-XXXXXX";
    fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    t.path = pattern;
    return true;
}

// Copies everything from one descriptor to another; 0 or the errno.
int copyAll(int from, int to) {
    const std::unique_ptr<char[]> buffer(new char[kCopyBuffer]);
    for (;;) {
        const ssize_t n = ::read(from, buffer.get(), kCopyBuffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.get() + done, std::size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}

// Standard input kept in a temporary file, so every reader sees a regular,
// seekable file and nothing is held in memory.
std::string spoolStandardInput(TemporaryFile& t) {
    int fd = -1;
    if (!makeTemporary(t, fd)) return "cannot make a temporary file: " + describeErrno(errno);
    const int e = copyAll(STDIN_FILENO, fd);
    if (::close(fd) != 0 && e == 0) return "cannot keep standard input: " + describeErrno(errno);
    return e ? "cannot read standard input: " + describeErrno(e) : "";
}

std::string deliverToStandardOutput(const std::string& path, std::FILE* out) {
    std::fflush(out);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return describeErrno(errno);
    const int e = copyAll(fd, STDOUT_FILENO);
    ::close(fd);
    return e ? "standard output: " + describeErrno(e) : "";
}

void line(std::FILE* f, const std::string& text) {
    std::fputs(text.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

bool convertOne(const ArgumentProgram& p, const ParsedArguments& args, const std::string& input, std::FILE* out,
                std::FILE* err) {
    const bool fromStandardInput = input == kStandardStream;
    ConversionJob job{fromStandardInput ? "standard input" : input, input, args.hasOutput ? args.output : p.outputFor(args, input)};
    auto fail = [&](const std::string& reason) {
        line(err, std::string(p.name) + ": " + job.shownName + ": " + reason);
        return false;
    };
    TemporaryFile spooled, result;
    if (fromStandardInput) {
        if (std::string why = spoolStandardInput(spooled); !why.empty()) return fail(why);
        job.source = spooled.path;
    } else if (std::string why = inputProblem(input); !why.empty()) {
        return fail(why);
    }
    const bool toStandardOutput = job.target == kStandardStream;
    const std::string shownTarget = job.target;
    if (toStandardOutput) {
        int fd = -1;
        if (!makeTemporary(result, fd)) return fail("cannot make a temporary file: " + describeErrno(errno));
        ::close(fd);
        job.target = result.path;
    } else if (std::string why = outputProblem(job.target); !why.empty()) {
        return fail(job.target + ": " + why);
    }
    JobOutcome outcome;
    try {
        outcome = p.convert(args, job);
    } catch (const std::bad_alloc&) {
        outcome = {false, "", "too large for the memory"};
    }
    if (!outcome.done) return fail(outcome.reason);
    if (toStandardOutput) {
        if (std::string why = deliverToStandardOutput(job.target, out); !why.empty()) return fail(why);
    } else if (!args.quiet) {
        line(out, job.shownName + ": wrote " + shownTarget + " (" + outcome.summary + ")");
    }
    return true;
}

}  // namespace

ParsedArguments parseArguments(int argc, const char* const* argv, const std::vector<ExtraOption>& extras) {
    Parser parser{extras, {}, argc, argv};
    parser.run();
    return parser.args;
}

bool extraValue(const ParsedArguments& args, const std::string& longName, std::string& value) {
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
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    return dot == std::string::npos || dot <= base ? path : path.substr(0, dot);
}

std::string extensionOf(const std::string& path) {
    std::string ext = path.substr(withoutExtension(path).size());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext;
}

std::string inputProblem(const std::string& path) {
    const std::string real = resolveIgnoringCase(path);
    const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return describeErrno(errno);
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? "" : S_ISDIR(st.st_mode) ? "is a folder, not a regular file" : "not a regular file";
}

std::string outputProblem(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return S_ISDIR(st.st_mode) ? "is a folder, not a regular file" : "not a regular file";
}

int runArgumentMode(const ArgumentProgram& p, int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    const ParsedArguments args = parseArguments(argc, argv, p.extras);
    std::string problem = usageProblem(args);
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
    bool allDone = true;
    for (const std::string& input : args.inputs) allDone = convertOne(p, args, input, out, err) && allDone;
    if (std::fflush(out) != 0 || std::ferror(out)) allDone = false;
    return allDone ? 0 : 1;
}

}  // namespace pixelmoor
