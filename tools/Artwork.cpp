#include "Artwork.hpp"

#include <unistd.h>

#include "EditorState.hpp"
#include "Graphics.hpp"
#include "ScreenLayout.hpp"
#include "HeadlessDevice.hpp"
#include "Panels.hpp"
#include "RasterFile.hpp"
#include "Runtime.hpp"

namespace pixelmoor {

namespace {

constexpr int kPanelTransparent = 36;
constexpr int kLogoTransparent = 15;

constexpr ArtImage kImages[] = {
    {"logo.PIK", 120, 10, 400, 100, kLogoTransparent, drawTitle},
    {"image1.PIK", 170, 110, 300, 280, -1, drawMoorPicture},
    {"image2.PIK", 170, 110, 300, 280, -1, drawFractalPicture},
    {"image3.PIK", 170, 110, 300, 280, -1, drawSpheresPicture},
    {"image4.PIK", 170, 110, 300, 280, -1, drawWheelPicture},
    {"button.PIK", 280, 400, 78, 43, -1, drawStartButton},
    {"border.PIK", 0, 0, 32, 32, kLogoTransparent, drawBorderTile},
    {"menu.PIK", 1, 417, 414, 63, kPanelTransparent, drawMenuBar},
    {"logo2.PIK", 160, 3, 231, 31, kPanelTransparent, drawBanner},
    {"menu2.PIK", 525, 0, 115, 480, kPanelTransparent, drawRightPanel},
    {"sizes.PIK", 516, 332, 124, 68, kPanelTransparent, drawSizePanel},
    {"gmpik.PIK", 415, 417, 110, 63, kPanelTransparent, drawTileButtons},
};

struct Area {
    int left, top, right, bottom;  // corners included
};

// What the program draws or repaints itself on the editor screen; no panel may
// cover it. The bands round the canvas are repainted in the background colour
// after every stroke, so art there would be wiped.
constexpr Area pixels(const Region& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }

constexpr Area kProgramAreas[] = {
    pixels(layout::kReadoutTop), pixels(layout::kReadoutBottom),  // coordinate readout
    pixels(layout::kCanvas),
    {45, 34, 515, 44},    {20, 35, 44, 425},    // bands round the canvas
    {45, 406, 505, 416},  {506, 25, 516, 416},
    // The palette grid and its frame, on the grid's bounds.
    {layout::kPaletteGrid.x1, layout::kPaletteGrid.y1, layout::kPaletteGrid.x2, layout::kPaletteGrid.y2},
    pixels(layout::kStatusArea),                                      // name field and status text
    pixels(layout::kPrimarySwatch), pixels(layout::kSecondarySwatch), // colour swatches
    {503, 449, 516, 462},                       // the "#" glyph of the tile toggle
};

void clearScreenTo(int color) {
    SetFillStyle(kSolidFill, color);
    Bar(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}

int writeImage(const ArtImage& image, const std::string& path) {
    RasterWriter w;
    if (int e = createRaster(w, path)) return e;
    int e = writeHeader(w, image.width, image.height);
    for (int x = 0; x < image.width && e == 0; ++x)
        for (int y = 0; y < image.height && e == 0; ++y) {
            const int c = GetPixel(image.left + x, image.top + y);
            if (c != image.transparent) e = writeRecord(w, x, y, c);
        }
    if (e != 0) {
        abandonRaster(w);
        return e;
    }
    return closeRaster(w);
}

// Draws a raster file as the program does: every record at the offset, except
// those of the transparent index.
void drawFile(const std::string& path, int left, int top, int transparent) {
    RasterReader r;
    if (openRaster(r, path, kPaintDialect) != 0) return;
    (void)skipHeader(r);  // a failed read shows at the first record
    RasterRecord rec;
    while (!atEnd(r) && !failed(readRecord(r, rec)))
        if (rec.index != transparent) PutPixel(left + rec.x, top + rec.y, rec.index);
    closeRaster(r);
}

// The editor as the program shows it after start-up: the program's own panel
// drawing, reading the files in `art`.
bool composeEditor(const std::string& art) {
    char previous[4096];
    if (!::getcwd(previous, sizeof previous) || ::chdir(art.c_str()) != 0) return false;
    ClearDevice();
    drawMenus();
    drawSidePanel();
    drawTilePanel();
    const bool back = ::chdir(previous) == 0;
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(48);
    OutTextXY(25, 447, "Waiting...");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    // The readout and the tile-mode mark as the first pass of the loop leaves them.
    drawReadout(320, 240);
    SetColor(4);
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(503, 449, "#");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    return back;
}

void composeLogo(const std::string& art, int picture) {
    clearScreenTo(19);
    drawFile(art + "/logo.PIK", 120, 10, 15);
    drawFile(art + "/image" + std::to_string(picture) + ".PIK", 170, 110, -1);
    drawFile(art + "/button.PIK", 280, 400, -1);
    for (int i = 0; i < 15; ++i) drawFile(art + "/border.PIK", 0, 32 * i, 15);
    for (int i = 0; i < 15; ++i) drawFile(art + "/border.PIK", 608, 32 * i, 15);
}

}  // namespace

std::span<const ArtImage> artImages() { return kImages; }

void beginArtwork() {
    static HeadlessDevice device;
    if (graphicsReady()) return;
    installDevice(device);
    InitGraph(0, 2, "");
}

int writeArtwork(const std::string& folder, std::string& failedFile) {
    beginArtwork();
    for (const ArtImage& image : kImages) {
        clearScreenTo(image.transparent >= 0 ? image.transparent : 19);
        image.draw();
        if (image.transparent == kPanelTransparent)
            for (const Area& a : kProgramAreas) {
                SetFillStyle(kSolidFill, kPanelTransparent);
                Bar(a.left, a.top, a.right, a.bottom);
            }
        if (int e = writeImage(image, folder + "/" + image.file)) {
            failedFile = image.file;
            return e;
        }
    }
    return 0;
}

bool writePreviews(const std::string& artFolder, const std::string& outFolder) {
    beginArtwork();
    if (!composeEditor(artFolder)) return false;
    if (!saveScreenPpm(screen(), outFolder + "/editor.ppm")) return false;
    for (int picture = 1; picture <= 4; ++picture) {
        composeLogo(artFolder, picture);
        if (!saveScreenPpm(screen(), outFolder + "/logo" + std::to_string(picture) + ".ppm")) return false;
    }
    return true;
}

}  // namespace pixelmoor
