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

using layout::Art;
using layout::art;
using layout::kPanelTransparent;

// In the order of the placements.
constexpr ArtImage kImages[] = {
    {art(Art::Logo), drawTitle},
    {art(Art::Picture1), drawMoorPicture},
    {art(Art::Picture2), drawFractalPicture},
    {art(Art::Picture3), drawSpheresPicture},
    {art(Art::Picture4), drawWheelPicture},
    {art(Art::StartButton), drawStartButton},
    {art(Art::Border), drawBorderTile},
    {art(Art::Menu), drawMenuBar},
    {art(Art::Banner), drawBanner},
    {art(Art::RightPanel), drawRightPanel},
    {art(Art::Sizes), drawSizePanel},
    {art(Art::TileButtons), drawTileButtons},
};
static_assert(std::size(kImages) == std::size(layout::kArtwork), "every placed image is drawn");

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
    const layout::ArtPlacement& at = image.at;
    int e = writeHeader(w, at.width, at.height);
    for (int x = 0; x < at.width && e == 0; ++x)
        for (int y = 0; y < at.height && e == 0; ++y) {
            const int c = GetPixel(at.left + x, at.top + y);
            if (c != at.transparent) e = writeRecord(w, x, y, c);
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
    // The editor's start values.
    const EditorState editor;
    ClearDevice();
    drawMenus();
    drawSidePanel();
    drawTilePanel(editor);
    const bool back = ::chdir(previous) == 0;
    SetTextStyle(kSmallFont, kHorizontal, 4);
    SetColor(48);
    OutTextXY(layout::kStatusTextX, layout::kStatusTextY, "Waiting...");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    // The readout and the tile-mode mark as the first pass of the loop leaves them.
    drawReadout(editor, 320, 240);
    SetColor(4);
    SetTextStyle(kDefaultFont, kHorizontal, 2);
    OutTextXY(layout::kTileGlyphX, layout::kTileGlyphY, "#");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    return back;
}

void composeLogo(const std::string& folder, int picture) {
    clearScreenTo(19);
    for (const layout::ArtAt& a : layout::logoScreenArt(picture - 1))
        drawFile(folder + "/" + a.art->file, a.left, a.top, a.art->transparent);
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
        clearScreenTo(image.at.transparent >= 0 ? image.at.transparent : 19);
        image.draw();
        if (image.at.transparent == kPanelTransparent)
            for (const Area& a : kProgramAreas) {
                SetFillStyle(kSolidFill, kPanelTransparent);
                Bar(a.left, a.top, a.right, a.bottom);
            }
        if (int e = writeImage(image, folder + "/" + image.at.file)) {
            failedFile = image.at.file;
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
