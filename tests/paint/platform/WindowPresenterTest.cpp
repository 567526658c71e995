/*
 * Checks how a changed screen reaches the window and how the window's scale setting is kept. The
 * changedRects() tests paint into one of two equal framebuffers, ask for the rectangles that
 * differ, and replay these on a copy of the old screen, which must then equal the new one. The
 * viewport tests place the 640 x 480 picture in outputs of other sizes and map pointer positions
 * back through the same rectangle. The settings tests build a path, then write and read real files
 * in a temporary folder, including through a symbolic link and where a folder cannot be made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

#include "IoErrors.hpp"
#include "TestSupport.hpp"
#include "WindowPresenter.hpp"
#include "WindowSettings.hpp"

using namespace pixelmoor;

namespace {

// The new screen and the one last shown. At one byte a pixel each is 640 * 480 = 307200 bytes, so
// they live on the heap and not in the stack frame of the test.
struct Screens {
    std::unique_ptr<Framebuffer> now = std::make_unique<Framebuffer>();
    std::unique_ptr<Framebuffer> shown = std::make_unique<Framebuffer>();
    // Both start with the same index in each pixel, so a difference can come only from paint().
    // Painting with 19 therefore changes nothing on a fresh pair.
    Screens() {
        std::memset(now->pixels, 19, sizeof now->pixels);
        std::memset(shown->pixels, 19, sizeof shown->pixels);
    }
    // Changes only the new screen. Nothing is clipped, so the caller must keep x + w and y + h
    // within the screen.
    void paint(int x, int y, int w, int h, std::uint8_t index) {
        for (int v = y; v < y + h; ++v)
            for (int u = x; u < x + w; ++u) now->pixels[v * kScreenWidth + u] = index;
    }
};

// gtest's own comparison templates would not find an operator declared in this unnamed namespace,
// so the tests write EXPECT_TRUE(a == b) and add show() for the message.
bool operator==(const ScreenRect& a, const ScreenRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string show(const ScreenRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// What presenting the rectangles does to the shown screen must give the new one.
void expectRectsCarryTheChange(const Screens& s, const ScreenRect* rects, int count) {
    // Works on a copy of the old screen, so the caller's pair stays as it was.
    auto copy = std::make_unique<Framebuffer>(*s.shown);
    for (int i = 0; i < count; ++i) {
        const ScreenRect& r = rects[i];
        // The bounds are fatal checks because the memcpy below relies on them. They end only this
        // helper, not the test that called it.
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_GT(r.w, 0);
        ASSERT_GT(r.h, 0);
        ASSERT_LE(r.x + r.w, kScreenWidth);
        ASSERT_LE(r.y + r.h, kScreenHeight);
        // Each rectangle has to start at or below the last row of the one before it plus one, so
        // two rectangles never share a row, even when they are apart sideways.
        if (i > 0) {
            EXPECT_GE(r.y, rects[i - 1].y + rects[i - 1].h) << "rectangles overlap or are out of order";
        }
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(copy->pixels + y * kScreenWidth + r.x, s.now->pixels + y * kScreenWidth + r.x, r.w);
    }
    // A changed pixel that no rectangle covers still has its old index in the copy and shows up
    // here.
    EXPECT_EQ(std::memcmp(copy->pixels, s.now->pixels, sizeof copy->pixels), 0);
}

TEST(ChangedRects, NothingChangedGivesNone) {
    Screens s;
    ScreenRect rects[kMaxChangedRects];
    EXPECT_EQ(changedRects(*s.now, *s.shown, rects), 0);
}

// Changes whose rows touch or lie close together become one rectangle around all of them. The
// sprite at 300,300 and its new place at 340,302 span x 300 to 365 and rows 300 to 327, which
// gives 66 x 28. Rows 10 and 14, with three unchanged rows between, still join, while rows 125 and
// 300 do not.
TEST(ChangedRects, ExactRectanglesOfSmallChanges) {
    const struct {
        const char* what;
        std::vector<ScreenRect> painted;
        std::vector<ScreenRect> expected;
    } cases[] = {
        {"one pixel", {{100, 200, 1, 1}}, {{100, 200, 1, 1}}},
        {"corner pixels of the screen", {{0, 0, 1, 1}, {639, 479, 1, 1}}, {{0, 0, 1, 1}, {639, 479, 1, 1}}},
        {"a sprite area", {{300, 300, 26, 26}}, {{300, 300, 26, 26}}},
        {"the sprite's old and new place side by side join", {{300, 300, 26, 26}, {340, 302, 26, 26}},
         {{300, 300, 66, 28}}},
        {"the sprite's old and new place far apart in height stay apart", {{300, 100, 26, 26}, {100, 300, 26, 26}},
         {{300, 100, 26, 26}, {100, 300, 26, 26}}},
        {"the readout and a dab on the canvas", {{0, 0, 61, 51}, {200, 200, 2, 2}}, {{0, 0, 61, 51}, {200, 200, 2, 2}}},
        {"rows a few apart are one rectangle", {{10, 10, 5, 1}, {20, 14, 5, 1}}, {{10, 10, 15, 5}}},
    };
    for (const auto& c : cases) {
        Screens s;
        for (const ScreenRect& r : c.painted) s.paint(r.x, r.y, r.w, r.h, 0);
        ScreenRect rects[kMaxChangedRects];
        const int count = changedRects(*s.now, *s.shown, rects);
        // A fatal check, since the loop below indexes the expected list by count.
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.what;
        for (int i = 0; i < count; ++i) EXPECT_TRUE(rects[i] == c.expected[i]) << c.what << ": " << show(rects[i]);
        expectRectsCarryTheChange(s, rects, count);
    }
}

// Two separate reasons lead to the whole frame. The squares change a large area: 361 * 361 is
// 130321 of 307200 pixels, about 42 percent. The stripes change only 120 pixels, but in 40 pieces
// with ten unchanged rows between neighbours.
TEST(ChangedRects, MuchChangeIsOneWholeFrame) {
    const struct {
        const char* what;
        int stripes;     // changed rows, each far from the next
        int bigSide;     // or one square of this side
    } cases[] = {{"a new screen", 0, 480},
                 {"the canvas cleared", 0, 361},
                 {"more pieces than are presented one by one", 40, 0}};
    for (const auto& c : cases) {
        Screens s;
        if (c.bigSide > 0) s.paint(0, 0, c.bigSide, c.bigSide, 5);
        for (int i = 0; i < c.stripes; ++i) s.paint(i, i * 11, 3, 1, 5);
        ScreenRect rects[kMaxChangedRects];
        ASSERT_EQ(changedRects(*s.now, *s.shown, rects), 1) << c.what;
        // The inner parentheses are needed: the preprocessor does not group by braces, so the
        // commas of the initialiser would split the macro's argument.
        EXPECT_TRUE(rects[0] == (ScreenRect{0, 0, kScreenWidth, kScreenHeight})) << c.what << ": " << show(rects[0]);
    }
}

TEST(ChangedRects, RandomChangesAreAllCarried) {
    // The seed is fixed, so a round that fails comes again on the next run of the same build.
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        Screens s;
        const int pieces = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < pieces; ++i) {
            const int w = 1 + static_cast<int>(random() % 30), h = 1 + static_cast<int>(random() % 30);
            // Taking the remainder by the screen size less w or h keeps the whole piece inside, as
            // paint() requires. Pieces may overlap, and one may be drawn in the background's 19.
            s.paint(static_cast<int>(random() % (kScreenWidth - w)), static_cast<int>(random() % (kScreenHeight - h)),
                    w, h, static_cast<std::uint8_t>(random()));
        }
        ScreenRect rects[kMaxChangedRects];
        const int count = changedRects(*s.now, *s.shown, rects);
        // No rectangle at all is a valid answer, because the pieces drawn may leave the screen as
        // it was.
        ASSERT_GE(count, 0);
        ASSERT_LE(count, kMaxChangedRects);
        expectRectsCarryTheChange(s, rects, count);
    }
}

// Without fit the scale is the largest whole number that fits both ways: 1920 x 1080 allows 3
// across but 2 down, so the picture is 1280 x 960 with margins of 320 and 60. With fit the scale
// is 2.25 and the picture 1440 x 1080. An odd remainder is halved downwards, so 1279 - 640 = 639
// leaves 319 on the left.
TEST(PictureViewport, WholeNumberScaleAndFit) {
    const struct {
        int w, h;
        bool fit;
        ScreenRect expected;
    } cases[] = {
        {640, 480, false, {0, 0, 640, 480}},
        {640, 480, true, {0, 0, 640, 480}},
        {1920, 1080, false, {320, 60, 1280, 960}},
        {1920, 1080, true, {240, 0, 1440, 1080}},
        {1366, 768, false, {363, 144, 640, 480}},
        {1366, 768, true, {171, 0, 1024, 768}},
        {1279, 959, false, {319, 239, 640, 480}},
        {1280, 1024, true, {0, 32, 1280, 960}},
        {700, 1000, true, {0, 237, 700, 525}},
        {2560, 1440, false, {320, 0, 1920, 1440}},
    };
    for (const auto& c : cases) {
        const ScreenRect got = pictureViewport(c.w, c.h, c.fit);
        EXPECT_TRUE(got == c.expected) << c.w << "x" << c.h << (c.fit ? " fit: " : " whole: ") << show(got);
    }
}

// The position is taken relative to the viewport, divided by the scale and rounded down: at 1.6,
// output x 173 is 2 / 1.6 = 1.25, so pixel 1. Each axis is then clamped by itself, which is why
// 170,100 gives x 0 but keeps y 62. A clamped position is still a pixel on the screen, so
// isOverPicture() is what tells the two cases apart.
TEST(PictureViewport, PointerOnScreenAndOverThePicture) {
    const ScreenRect twice{320, 60, 1280, 960};
    const ScreenRect fit{171, 0, 1024, 768};  // 1.6 output pixels a screen pixel
    const struct {
        ScreenRect viewport;
        int ox, oy;
        int x, y;
        bool over;
    } cases[] = {
        {twice, 320, 60, 0, 0, true},       {twice, 321, 61, 0, 0, true},     {twice, 322, 62, 1, 1, true},
        {twice, 1599, 1019, 639, 479, true}, {twice, 1600, 1020, 639, 479, false},
        {twice, 319, 500, 0, 220, false},    {twice, 0, 0, 0, 0, false},       {twice, -5, -5, 0, 0, false},
        {fit, 171, 0, 0, 0, true},           {fit, 172, 1, 0, 0, true},        {fit, 173, 2, 1, 1, true},
        {fit, 171 + 512, 384, 320, 240, true}, {fit, 1194, 767, 639, 479, true}, {fit, 1195, 767, 639, 479, false},
        {fit, 170, 100, 0, 62, false},
    };
    for (const auto& c : cases) {
        const ScreenPoint p = pointerOnScreen(c.ox, c.oy, c.viewport);
        EXPECT_EQ(p.x, c.x) << c.ox << "," << c.oy << " in " << show(c.viewport);
        EXPECT_EQ(p.y, c.y) << c.ox << "," << c.oy << " in " << show(c.viewport);
        EXPECT_EQ(isOverPicture(c.ox, c.oy, c.viewport), c.over) << c.ox << "," << c.oy << " in " << show(c.viewport);
    }
}

// The AMD row is a hardware driver whose name also mentions LLVM, so a match on "LLVM" alone would
// wrongly count it as software.
TEST(Renderer, SoftwareRasterisersAreKnownByName) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSoftwareRasteriser(c.name), c.software) << c.name;
}

TEST(WindowSettings, PathFromTheBaseDirectoryRules) {
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/pixelmoor/window"},
        {nullptr, "/home/u", "/home/u/.config/pixelmoor/window"},
        {"", "/home/u", "/home/u/.config/pixelmoor/window"},
        {"relative/cfg", "/home/u", "/home/u/.config/pixelmoor/window"},
        {nullptr, nullptr, ""},
        {"relative", "also-relative", ""},
        {"/cfg", nullptr, "/cfg/pixelmoor/window"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windowSettingsPath(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(WindowSettings, TextOfTheChoice) {
    EXPECT_TRUE(parseWindowSettings(formatWindowSettings(true)));
    EXPECT_FALSE(parseWindowSettings(formatWindowSettings(false)));
    EXPECT_NE(formatWindowSettings(true), formatWindowSettings(false));
    // The first line has to be exactly the setting: "scale=fitted" only begins like it, and a
    // leading space or line break already spoils it. Below, a carriage return at the end and
    // further lines are accepted.
    for (const char* text : {"", "scale=fitted\n", "fit\n", " scale=fit\n", "scale=whole\n", "\nscale=fit\n"})
        EXPECT_FALSE(parseWindowSettings(text)) << text;
    for (const char* text : {"scale=fit", "scale=fit\r\n", "scale=fit\nother=1\n"})
        EXPECT_TRUE(parseWindowSettings(text)) << text;
}

TEST(WindowSettings, KeptAcrossStartsInNewFolders) {
    TempDir dir;
    const std::string path = windowSettingsPath((dir / "config").c_str(), nullptr);
    // A missing file reads as false and is not an error. The folders do not exist yet either, so
    // the first write has to make them.
    EXPECT_FALSE(readFitSetting(path)) << "no file yet means whole-number scale";
    EXPECT_EQ(writeFitSetting(path, true), "");
    EXPECT_TRUE(readFitSetting(path));
    EXPECT_EQ(readFile(path), formatWindowSettings(true));
    EXPECT_EQ(writeFitSetting(path, false), "");
    EXPECT_FALSE(readFitSetting(path));
    // The name with .new must be gone once a write has succeeded.
    EXPECT_FALSE(fileExists(path + ".new"));
}

// The settings go through the writer of every kept file: a link is followed
// and a replaced file keeps its mode.
TEST(WindowSettings, ReplacedAsEveryKeptFileIs) {
    TempDir dir;
    const std::string path = windowSettingsPath((dir / "config").c_str(), nullptr);
    // This write is here for the folders it makes; without them the symlink below would have no
    // place to go.
    ASSERT_EQ(writeFitSetting(path, false), "");
    writeFile(dir / "elsewhere", "scale=whole\n");
    // chmod sets the mode exactly, whatever the umask is, so the check at the end can compare with
    // 0640.
    ASSERT_EQ(::chmod((dir / "elsewhere").c_str(), 0640), 0);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), path.c_str()), 0);
    EXPECT_EQ(writeFitSetting(path, true), "");
    struct stat st;
    // lstat looks at the link itself; stat, used below, follows it to the file. A writer that
    // renamed a new file over the path would leave a regular file here and the target unchanged.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(readFile(dir / "elsewhere"), formatWindowSettings(true));
    ASSERT_EQ(::stat((dir / "elsewhere").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WindowSettings, AFolderThatCannotBeMadeSaysWhy) {
    TempDir dir;
    writeFile(dir / "config", "a file where the folder should be");
    const std::string path = windowSettingsPath((dir / "config").c_str(), nullptr);
    // "config" is a regular file, so a folder cannot be made beneath it and the system answers
    // ENOTDIR. The caller gets that reason as text.
    EXPECT_EQ(writeFitSetting(path, true), describeErrno(ENOTDIR));
    EXPECT_FALSE(readFitSetting(path));
    EXPECT_NE(writeFitSetting("", true), "");
}

}  // namespace
