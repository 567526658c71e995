// The user guide's brush sizes (README and manual page) against what the
// drawing rules paint: the numbers in the documents are measured, not assumed.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingRules.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "Runtime.hpp"
#include "TestSupport.hpp"

using namespace pixelmoor;

namespace {

// The order matters: the manual page's widths are compared with these by position.
constexpr int kSizes[] = {1, 2, 3, 4, 5, 7, 10, 15, 20, 25};
// Far enough from every screen edge that no stamp is clipped, which would make it measure too
// small.
constexpr int kAt = 200;

struct Stamp {
    int left = 0, top = 0, width = 0, height = 0;
};

struct Guide : testing::Test {
    HeadlessDevice dev;
    void SetUp() override {
        installDevice(dev);
        InitGraph(0, 2, "");
    }
    // gtest destroys the fixture after TearDown, so `dev` still exists while the graphics close.
    void TearDown() override { CloseGraph(); }
    // The bounding box of what one stamp paints at (kAt, kAt), relative to it.
    static Stamp measure(bool disc, int size) {
        // One test measures many stamps on the same screen, so each starts from a wiped one; a
        // larger stamp left over would widen the box. The wipe colour must differ from the stamp's
        // 40.
        SetFillStyle(kSolidFill, 29);
        Bar(0, 0, 639, 479);
        if (disc) roundBrush(kAt, kAt, size, 40);
        else squareBrush(kAt, kAt, size, 40);
        // The box starts inside out, so the first painted pixel sets all four sides. If nothing is
        // painted the width comes out negative and matches no documented number.
        int l = kScreenWidth, t = kScreenHeight, r = -1, b = -1;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (GetPixel(x, y) == 40) {
                    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                }
        // Both end pixels count, hence the + 1: columns 200 to 202 give left 0 and width 3.
        return {l - kAt, t - kAt, r - l + 1, b - t + 1};
    }
};

TEST_F(Guide, ReadmeBrushTableIsWhatThePenEraserAndBrushPaint) {
    const std::string readme = readFile(PIXELMOOR_SOURCE_DIR "/README.md");
    // Groups: 1 the size, 2 and 3 the square, 4 its placement, 5 and 6 the round brush. A row
    // worded otherwise is not matched and shows up as a wrong row count.
    const std::regex row(
        R"(\| (\d+) \| (\d+) × (\d+), (centred|right of and below the pointer) \| (\d+) × (\d+) \|)");
    std::map<int, std::smatch> rows;
    std::istringstream lines(readme);
    std::vector<std::string> kept;  // the matches point into these lines
    for (std::string line; std::getline(lines, line);) kept.push_back(line);
    // Starts only when `kept` is complete, since a growing vector would move the strings the
    // matches point into.
    for (const std::string& line : kept) {
        std::smatch m;
        if (std::regex_search(line, m, row)) rows[std::stoi(m[1])] = m;
    }
    ASSERT_EQ(rows.size(), std::size(kSizes)) << "one table row for every size button";
    for (int size : kSizes) {
        // Checked before rows[size], which would insert an empty match for a missing size.
        ASSERT_TRUE(rows.count(size)) << "no row for size " << size;
        const std::smatch& m = rows[size];
        const Stamp square = measure(false, size);
        EXPECT_EQ(square.width, std::stoi(m[2])) << "pen square, size " << size;
        EXPECT_EQ(square.height, std::stoi(m[3])) << "pen square, size " << size;
        if (m[4] == "centred") {
            // Division rounds toward zero, so an even width has its extra pixel on the right:
            // width 5 starts at -2, width 4 at -1.
            EXPECT_EQ(square.left, -(square.width - 1) / 2) << "size " << size << " is not centred";
            EXPECT_EQ(square.top, -(square.height - 1) / 2) << "size " << size << " is not centred";
        } else {
            EXPECT_EQ(square.left, 0) << "size " << size << " does not hang right of the pointer";
            EXPECT_EQ(square.top, 0) << "size " << size << " does not hang below the pointer";
        }
        const Stamp disc = measure(true, size);
        EXPECT_EQ(disc.width, std::stoi(m[5])) << "round brush, size " << size;
        EXPECT_EQ(disc.height, std::stoi(m[6])) << "round brush, size " << size;
    }
}

// "... is 2, 3, 4, ... or 25 pixels wide" in the manual page: the numbers in order.
std::vector<int> widthsAfter(const std::string& text, const std::string& lead) {
    std::vector<int> widths;
    std::size_t at = text.find(lead);
    // An empty result fails the caller's size check, so a reworded sentence does not pass
    // unnoticed.
    if (at == std::string::npos) return widths;
    at += lead.size();
    const std::size_t end = text.find("pixels wide", at);
    // A named string, because the regex iterator keeps pointing into it.
    std::string list = text.substr(at, end - at);
    const std::regex number(R"(\d+)");
    for (std::sregex_iterator it(list.begin(), list.end(), number), last; it != last; ++it)
        widths.push_back(std::stoi(it->str()));
    return widths;
}

TEST_F(Guide, ManualPageBrushWidthsAreWhatThePenAndBrushPaint) {
    std::string page = readFile(PIXELMOOR_SOURCE_DIR "/packaging/pixelmoor.1");
    // The page's text is wrapped, so a searched phrase may run across a line end; with blanks
    // instead it is found anyway.
    for (std::size_t p; (p = page.find('\n')) != std::string::npos;) page[p] = ' ';
    const std::vector<int> squares = widthsAfter(page, "The pen and eraser square is");
    const std::vector<int> discs = widthsAfter(page, "radius and is");
    // Also keeps the indexing in the loop within both lists.
    ASSERT_EQ(squares.size(), std::size(kSizes));
    ASSERT_EQ(discs.size(), std::size(kSizes));
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        EXPECT_EQ(measure(false, kSizes[i]).width, squares[i]) << "pen square, size " << kSizes[i];
        EXPECT_EQ(measure(true, kSizes[i]).width, discs[i]) << "round brush, size " << kSizes[i];
    }
}

}  // namespace
