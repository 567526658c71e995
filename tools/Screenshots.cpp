// screenshots ARTWORK_FOLDER OUTPUT_FOLDER [IMPORTED.pik]
// Runs the paint program on the headless device through one scripted session
// (logo screen, a painting, a region selection, the tile grid) in a temporary
// run folder holding the resource images from ARTWORK_FOLDER, and writes the
// screens the README shows as PNG pictures into OUTPUT_FOLDER: logo.png,
// editor.png, selection.png and tiles.png. With IMPORTED.pik, one session more
// imports that raster file onto the canvas: import.png.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ScreenLayout.hpp"
#include "HeadlessDevice.hpp"
#include "Palette.hpp"
#include "PngFile.hpp"
#include "Program.hpp"
#include "Runtime.hpp"
#include "Timing.hpp"

namespace pixelmoor {

namespace fs = std::filesystem;

namespace {

struct Shot {
    std::uint64_t wait;  // the device's wait count at which the screen is taken
    std::string name;
    Framebuffer screen{};
    bool taken = false;
};

struct Session {
    HeadlessDevice dev;
    std::vector<Shot> shots;
    std::uint64_t queuedPasses = 0;
};

void step(Session& s, int x, int y, unsigned buttons = 0, int passes = 1, std::string keys = {}) {
    then(s.dev, x, y, buttons, passes, std::move(keys));
    s.queuedPasses += std::uint64_t(passes);
}

void click(Session& s, int x, int y, unsigned buttons = kLeft, std::string keys = {}) {
    step(s, x, y, buttons, 1, std::move(keys));
    step(s, x, y, 0, 1);
}

// The screen as shown at the last pass queued so far.
void shoot(Session& s, const std::string& name) { s.shots.push_back(Shot{s.queuedPasses, name}); }

// Places on the editor screen.
void paletteCell(Session& s, int index, unsigned button) {
    const int row = (index - 1) / 15, column = index - 15 * row;
    click(s, 525 + 6 * column, 24 + 9 * row, button);
}
void click(Session& s, const Region& r, std::string keys = {}) { click(s, r.centreX(), r.centreY(), kLeft, std::move(keys)); }
void pen(Session& s) { click(s, layout::kPenButton); }
void brush(Session& s) { click(s, layout::kBrushButton); }
void spray(Session& s) { click(s, layout::kSprayButton); }
void fill(Session& s) { click(s, layout::kFillButton); }
void selectTool(Session& s) { click(s, layout::kPointerModeButton); }
void size(Session& s, int value) {
    for (const auto& b : layout::kSizeButtons)
        if (b.size == value) click(s, b.region);
}

// A stroke with the button held, through the points in steps of about two pixels.
void stroke(Session& s, std::initializer_list<std::pair<int, int>> points, unsigned button) {
    const std::pair<int, int>* previous = nullptr;
    for (const auto& p : points) {
        if (previous) {
            const int dx = p.first - previous->first, dy = p.second - previous->second;
            const int n = std::max(std::abs(dx), std::abs(dy)) / 2 + 1;
            for (int k = 1; k <= n; ++k) step(s, previous->first + dx * k / n, previous->second + dy * k / n, button);
        } else {
            step(s, p.first, p.second, 0);
            step(s, p.first, p.second, button);
        }
        previous = &p;
    }
    step(s, previous->first, previous->second, 0);
}

void dab(Session& s, int x, int y, unsigned button = kLeft, int passes = 1) {
    step(s, x, y, 0);
    step(s, x, y, button, passes);
    step(s, x, y, 0);
}

void passLogo(Session& s, bool shot) {
    // The logo screen, the pointer on the start button.
    step(s, 200, 300, 0, 3);
    const Region& start = layout::kStartButton;
    step(s, start.centreX(), start.centreY(), 0, 3);
    if (shot) shoot(s, "logo");
    click(s, start);
    step(s, 300, 300, 0, 2);
}

void paintLandscape(Session& s) {
    // A landscape: sky, two hills drawn in the right-button colour and filled,
    // sun, clouds, a tree and flowers.
    paletteCell(s, 120, kRight);  // outline colour, also the fill's border
    paletteCell(s, 77, kLeft);
    fill(s);
    dab(s, 250, 100);
    // Size 5 at the band's edges reaches the canvas frame, so the lines close the hills.
    brush(s);
    size(s, 5);
    stroke(s, {{51, 262}, {120, 238}, {200, 250}, {280, 226}, {360, 240}, {430, 218}, {499, 236}}, kRight);
    stroke(s, {{51, 330}, {140, 300}, {240, 316}, {330, 292}, {420, 318}, {499, 300}}, kRight);
    fill(s);
    paletteCell(s, 71, kLeft);
    dab(s, 250, 280);
    paletteCell(s, 2, kLeft);
    dab(s, 250, 370);
    brush(s);
    size(s, 25);
    paletteCell(s, 43, kLeft);
    dab(s, 390, 130);
    size(s, 20);
    paletteCell(s, 44, kLeft);
    dab(s, 390, 130);
    spray(s);
    size(s, 25);
    paletteCell(s, 15, kLeft);
    // Sprays as moving strokes: every pass logs a record of its own, so that
    // the saved drawing, which keeps one of identical consecutive records,
    // sprays as often when it is reopened.
    for (int y = 92; y <= 124; y += 8) stroke(s, {{110 + (y % 16), y}, {200 - (y % 24), y}}, kLeft);
    for (int y = 165; y <= 181; y += 8) stroke(s, {{250, y}, {310, y}}, kLeft);
    pen(s);
    size(s, 5);
    paletteCell(s, 6, kLeft);
    stroke(s, {{150, 330}, {150, 286}}, kLeft);
    brush(s);
    size(s, 15);
    paletteCell(s, 120, kLeft);
    for (const auto& [x, y] : {std::pair{150, 270}, {138, 282}, {162, 282}, {150, 258}}) dab(s, x, y);
    spray(s);
    size(s, 10);
    paletteCell(s, 40, kLeft);
    paletteCell(s, 44, kRight);
    stroke(s, {{262, 362}, {470, 372}}, kLeft | kRight);
    // The right-button colour back to white for the swatches.
    paletteCell(s, 15, kRight);
    brush(s);
    size(s, 7);
    paletteCell(s, 40, kLeft);
}

void end(Session& s) {
    const Region& exit = layout::kExitButton;
    click(s, exit);
    step(s, exit.centreX(), exit.centreY(), 0, 2);
}

// The logo screen, the painting, saved, and a region selection, exported.
void firstSession(Session& s) {
    passLogo(s, true);
    paintLandscape(s);
    // Named and saved; the pointer over the canvas shows the tool's glyph.
    click(s, layout::kNameField, "moor\r");
    click(s, layout::kSaveButton);
    step(s, 330, 200, 0, 3);
    shoot(s, "editor");

    // Pointer mode: two corner clicks mark the region; export writes it.
    selectTool(s);
    step(s, 160, 120, 0, 2);
    click(s, 160, 120);
    step(s, 250, 180, 0, 2);
    click(s, 340, 250);
    step(s, 341, 251, 0, 2);
    shoot(s, "selection");
    click(s, layout::kExportButton);

    end(s);
}

// The same painting under the tile grid: the grid switch, then a tile size.
void secondSession(Session& s) {
    passLogo(s, false);
    paintLandscape(s);
    click(s, layout::kTileModeButton);
    click(s, layout::kTile32Button);
    step(s, layout::kTile48Button.centreX(), layout::kTile48Button.centreY(), 0, 3);
    shoot(s, "tiles");
    end(s);
}

// The name typed, then the import: the file is drawn onto the canvas.
void importSession(Session& s, const std::string& name) {
    passLogo(s, false);
    click(s, 60, 452, kLeft, name + "\r");
    click(s, 316, 456);
    step(s, 520, 300, 0, 3);
    shoot(s, "import");
    end(s);
}

// A seed that makes the logo screen show the first picture, the moor.
std::uint64_t clockShowingTheMoor(HeadlessDevice& dev) {
    installDevice(dev);
    for (std::uint64_t clock = dev.clock;; clock += 10) {
        dev.clock = clock;
        Randomize();
        if (Random(4) == 0) return clock;
    }
}

PngPicture pictureOf(const Framebuffer& screen) {
    PngPicture p{kScreenWidth, kScreenHeight, 1, std::vector<std::uint8_t>(screen.pixels, screen.pixels + sizeof screen.pixels), {}};
    for (int i = 0; i < 256; ++i) {
        const Rgb c = displayColor(std::uint8_t(i));
        p.palette.insert(p.palette.end(), {c.r, c.g, c.b});
    }
    return p;
}

// The temporary run folder: bin/ with the resource images, images/, extimgs/.
fs::path makeRunFolder(const fs::path& artwork, std::error_code& e) {
    std::string pattern = (fs::temp_directory_path(e) / "pixelmoor-shots-XXXXXX").string();
    if (e || !::mkdtemp(pattern.data())) {
        if (!e) e = std::error_code(errno, std::generic_category());
        return {};
    }
    const fs::path root = pattern;
    for (const char* sub : {"bin", "images", "extimgs"}) fs::create_directory(root / sub, e);
    for (const auto& entry : fs::directory_iterator(artwork, e))
        if (entry.path().extension() == ".PIK") fs::copy_file(entry.path(), root / "bin" / entry.path().filename(), e);
    return root;
}

// Runs the session in a fresh run folder; false, with a message, when it
// could not run or did not go as scripted.
bool run(Session& s, const fs::path& artwork, const char* drawing, const fs::path& imported = {}) {
    std::error_code e;
    const fs::path root = makeRunFolder(artwork, e);
    if (!e && !imported.empty()) fs::copy_file(imported, root / "extimgs" / imported.filename(), e);
    if (e) {
        std::fprintf(stderr, "screenshots: cannot prepare a run folder with the images of %s: %s\n",
                     artwork.c_str(), e.message().c_str());
        if (!root.empty()) fs::remove_all(root, e);
        return false;
    }
    s.dev.clock = clockShowingTheMoor(s.dev);
    s.dev.onWait = [&s](HeadlessDevice& d, const Framebuffer& screen) {
        for (Shot& shot : s.shots)
            if (shot.wait == d.waits) {
                shot.screen = screen;
                shot.taken = true;
            }
    };
    const fs::path previous = fs::current_path();
    fs::current_path(root / "bin");
    const int code = runPixelmoor(s.dev);
    fs::current_path(previous);
    // The drawing that the session saves: a sign that the clicks landed where meant.
    const bool saved = !drawing || fs::exists(root / "images" / drawing);
    fs::remove_all(root, e);
    if (code != 0 || !saved)
        std::fprintf(stderr, "screenshots: the session went wrong (exit code %d%s)\n", code, saved ? "" : ", no drawing saved");
    return code == 0 && saved;
}

}  // namespace

}  // namespace pixelmoor

using namespace pixelmoor;

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fputs("usage: screenshots ARTWORK_FOLDER OUTPUT_FOLDER [IMPORTED.pik]\n", stderr);
        return 2;
    }
    std::error_code e;
    const fs::path artwork = fs::absolute(argv[1], e), output = fs::absolute(argv[2], e);
    const fs::path imported = argc == 4 ? fs::absolute(argv[3], e) : fs::path();
    Session first, second, third;
    firstSession(first);
    secondSession(second);
    if (!imported.empty()) importSession(third, imported.stem().string());
    bool ok = run(first, artwork, "moor.pik") && run(second, artwork, nullptr) &&
              (imported.empty() || run(third, artwork, nullptr, imported));
    for (const Session* s : {&first, &second, &third})
        for (const Shot& shot : s->shots) {
            const std::string path = (output / (shot.name + ".png")).string();
            if (!shot.taken) {
                std::fprintf(stderr, "screenshots: the session ended before %s\n", path.c_str());
                ok = false;
            } else if (!writePng(path, pictureOf(shot.screen))) {
                std::fprintf(stderr, "screenshots: cannot write %s\n", path.c_str());
                ok = false;
            }
        }
    return ok ? 0 : 1;
}
