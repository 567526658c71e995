#include "ConsoleDialogue.hpp"

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace pixelmoor {

namespace {

constexpr char kFailureLine[] = "Error!!! Source file doesnt founded in converter root directory...\n";

void say(std::FILE* out, const std::string& text) {
    if (std::fputs(text.c_str(), out) == EOF || std::fflush(out) == EOF) throw RuntimeFault{IoError::DiskWriteError, "standard output"};
}

// One whole input line without its line end; the end of input gives what was read.
std::string readLine(std::FILE* in) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t n = ::getline(&buffer, &capacity, in);
    std::string line;
    if (n > 0) line.assign(buffer, std::size_t(n));
    std::free(buffer);
    if (n < 0 && std::ferror(in)) throw RuntimeFault{IoError::DiskReadError, "standard input"};
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

int runConverterDialogue(std::FILE* in, std::FILE* out, std::FILE* err, const DialogueTexts& texts,
                         Conversion (*convert)(const std::string& name)) {
    try {
        const std::string rule(48, '=');
        say(out, rule + "\n" + texts.titleLine + "\n" +
                     "||     Code: Malorin Teodo (Silvery Elk)      ||\n"
                     "||  Read Pixelmoor Help for more information  ||\n" +
                     rule + "\n\nType file name (without extension) : ");
        const std::string name = readLine(in);
        Conversion result = Conversion::Failed;
        try {
            result = convert(name);
        } catch (const RuntimeFault&) {
            throw;
        } catch (const std::exception&) {
            // Out of memory and the like: a failed conversion like any other.
            result = Conversion::Failed;
        }
        say(out, result == Conversion::Done ? texts.successPrefix + name + texts.outputExtension + "\n"
                                            : std::string(kFailureLine));
        say(out, "Press Any Key For Exit...\n");
        readLine(in);
        return 0;
    } catch (const RuntimeFault& fault) {
        printRuntimeError(err, fault.code, fault.place);
        return 1;
    }
}

}  // namespace pixelmoor
