#include "ConsoleDialogue.hpp"

#include <cerrno>
#include <cstdlib>
#include <exception>

namespace pixelmoor {

namespace {

constexpr char kFailureLine[] = "Error!!! Source file doesnt founded in converter root directory...\n";

// False when standard output failed, which the fault then says.
bool say(std::FILE* out, const std::string& text, RuntimeFault& fault) {
    if (std::fputs(text.c_str(), out) != EOF && std::fflush(out) != EOF) return true;
    fault = {IoError::DiskWriteError, "standard output"};
    return false;
}

// One whole input line without its line end; the end of input gives what was
// read. False when standard input failed, which the fault then says.
bool readLine(std::FILE* in, std::string& line, RuntimeFault& fault) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t n = ::getline(&buffer, &capacity, in);
    line.clear();
    if (n > 0) line.assign(buffer, std::size_t(n));
    std::free(buffer);
    if (n < 0 && std::ferror(in)) {
        fault = {IoError::DiskReadError, "standard input"};
        return false;
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return true;
}

bool dialogue(std::FILE* in, std::FILE* out, const DialogueTexts& texts,
              Conversion (*convert)(const std::string& name, RuntimeFault& fault), RuntimeFault& fault) {
    const std::string rule(48, '=');
    if (!say(out, rule + "\n" + texts.titleLine + "\n" +
                      "||     Code: Malorin Teodo (Silvery Elk)      ||\n"
                      "||  Read Pixelmoor Help for more information  ||\n" +
                      rule + "\n\nType file name (without extension) : ",
             fault))
        return false;
    std::string name;
    if (!readLine(in, name, fault)) return false;
    Conversion result = Conversion::Failed;
    try {
        result = convert(name, fault);
    } catch (const std::exception&) {
        // Out of memory and the like: a failed conversion like any other.
        result = Conversion::Failed;
    }
    if (result == Conversion::Fault) return false;
    if (!say(out, result == Conversion::Done ? texts.successPrefix + name + texts.outputExtension + "\n" : std::string(kFailureLine),
             fault))
        return false;
    if (!say(out, "Press Any Key For Exit...\n", fault)) return false;
    std::string key;
    return readLine(in, key, fault);
}

}  // namespace

int runConverterDialogue(std::FILE* in, std::FILE* out, std::FILE* err, const DialogueTexts& texts,
                         Conversion (*convert)(const std::string& name, RuntimeFault& fault)) {
    RuntimeFault fault;
    if (dialogue(in, out, texts, convert, fault)) return 0;
    printRuntimeError(err, fault.code, fault.place);
    return 1;
}

}  // namespace pixelmoor
