// The libFuzzer entry of one target; PIXELMOOR_FUZZ_ENTRY names its function.
#include "FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A skipped input adds nothing to the corpus.
    return PIXELMOOR_FUZZ_ENTRY(data, size).outcome == FuzzOutcome::Skipped ? -1 : 0;
}
