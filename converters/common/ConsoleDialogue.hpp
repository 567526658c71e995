#pragma once
// The console dialogue both converters share: banner, name prompt, one
// conversion, its result line, the key prompt and the wait for Enter.
#include <cstdio>
#include <string>

#include "IoErrors.hpp"

namespace pixelmoor {

struct DialogueTexts {
    const char* titleLine;        // second banner line
    const char* successPrefix;    // text in front of the output name
    const char* outputExtension;  // appended to the name in the success line
};

// An error outside the conversion: the converter ends at once with a run-time
// error report and exit status 1.
struct RuntimeFault {
    IoError code = IoError::None;
    std::string place;
};

// Fault: the conversion met a RuntimeFault, which it filled in.
enum class Conversion { Done, Failed, Fault };

// Runs the dialogue around convert(name, fault); returns the exit status. A read
// at the end of `in` counts as Enter.
int runConverterDialogue(std::FILE* in, std::FILE* out, std::FILE* err, const DialogueTexts& texts,
                         Conversion (*convert)(const std::string& name, RuntimeFault& fault));

}  // namespace pixelmoor
