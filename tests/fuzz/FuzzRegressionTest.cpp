// Every seed of the fuzzers and every input a fuzzer once failed on, run
// through the same entry function. A file's name starts with what must become
// of it: "accepted-", "refused-", "refusedN-" (the run-time error code N) or
// "skipped-".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTargets.hpp"
#include "TestSupport.hpp"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;  // the folder under the corpus and the regressions
    FuzzResult (*entry)(const std::uint8_t*, std::size_t);
    int runs;  // times each file is run: how threads interleave differs from run to run
};

constexpr Target kTargets[] = {
    {"raster_reader", fuzzRasterReader, 1},
    {"stroke_log", fuzzStrokeLog, 1},
    {"pik2bmp", fuzzPik2bmp, 100},
    {"bmp2pik", fuzzBmp2pik, 1},
    {"pictures", fuzzPictures, 1},
};

// The result a file's name asks for; false when the name says none.
bool expectedOf(const std::string& fileName, FuzzResult& expected) {
    const std::string word = fileName.substr(0, fileName.find('-'));
    if (word == "accepted") expected = {FuzzOutcome::Accepted, 0};
    else if (word == "skipped") expected = {FuzzOutcome::Skipped, 0};
    else if (word == "refused") expected = {FuzzOutcome::Refused, 0};
    else if (word.rfind("refused", 0) == 0 && word.size() > 7 && word.find_first_not_of("0123456789", 7) == std::string::npos)
        expected = {FuzzOutcome::Refused, std::stoi(word.substr(7))};
    else return false;
    return word.size() < fileName.size();
}

const char* outcomeName(FuzzOutcome o) {
    switch (o) {
        case FuzzOutcome::Accepted: return "accepted";
        case FuzzOutcome::Refused: return "refused";
        case FuzzOutcome::Skipped: return "skipped";
    }
    return "?";
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path());
    return files;
}

// Runs every file of the folder; returns how many there were.
std::size_t runFolder(const Target& t, const fs::path& folder) {
    const std::vector<fs::path> files = filesIn(folder);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        FuzzResult want{};
        if (!expectedOf(file.filename().string(), want)) {
            ADD_FAILURE() << "the name does not say what must become of it";
            continue;
        }
        const std::string bytes = readFile(file.string());
        for (int run = 0; run < t.runs; ++run) {
            const FuzzResult got = t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            EXPECT_STREQ(outcomeName(got.outcome), outcomeName(want.outcome));
            EXPECT_EQ(got.code, want.code);
            if (got.outcome != want.outcome || got.code != want.code) break;
        }
    }
    return files.size();
}

TEST(FuzzRegression, EverySeedEndsAsItsNameSays) {
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        // Each fuzzer starts from valid and invalid inputs.
        EXPECT_GE(runFolder(t, fs::path(PIXELMOOR_FUZZ_CORPUS_DIR) / t.name), 3u);
    }
}

TEST(FuzzRegression, EveryInputFoundByFuzzingEndsAsItsNameSays) {
    std::size_t count = 0;
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        count += runFolder(t, fs::path(PIXELMOOR_REGRESSIONS_DIR) / t.name);
    }
    // Folders named after no target would be silently ignored.
    for (const auto& e : fs::directory_iterator(PIXELMOOR_REGRESSIONS_DIR)) {
        bool known = false;
        for (const Target& t : kTargets) known = known || e.path().filename() == t.name;
        EXPECT_TRUE(known) << e.path();
    }
    RecordProperty("inputs", int(count));
}

}  // namespace
