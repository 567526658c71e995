#pragma once
// The paint program's resource images: where each one is shown, which index the
// program leaves out when drawing it, and the routine that draws it.
//
// Every image is drawn on the real 640 x 480 screen at the place where the
// program shows it, on a screen cleared to its transparent index; the image's
// rectangle is then written as a raster file, column by column, leaving out the
// pixels still holding the transparent index.
#include <span>
#include <string>

#include "ScreenActions.hpp"

namespace pixelmoor {

struct ArtImage {
    const layout::ArtPlacement& at;  // its file, screen place, size and transparent index
    void (*draw)();                  // draws the image at its screen place
};

std::span<const ArtImage> artImages();

// Draw routines, one per image (EditorArt.cpp, LogoArt.cpp, Pictures.cpp).
void drawMenuBar();      // menu.PIK
void drawBanner();       // logo2.PIK
void drawRightPanel();   // menu2.PIK
void drawSizePanel();    // sizes.PIK
void drawTileButtons();  // gmpik.PIK
void drawTitle();        // logo.PIK
void drawStartButton();  // button.PIK
void drawBorderTile();   // border.PIK
void drawMoorPicture();     // image1.PIK
void drawFractalPicture();  // image2.PIK
void drawSpheresPicture();  // image3.PIK
void drawWheelPicture();    // image4.PIK

// Opens the headless graphics screen the artwork is drawn on (once per process).
void beginArtwork();

// Draws every image and writes it into `folder`. Returns 0, or the errno value
// of the first file that could not be written (its name in `failedFile`).
int writeArtwork(const std::string& folder, std::string& failedFile);

// Composes the screens as the program shows them from the files in
// `artFolder` and writes them as PPM pictures into `outFolder`: "editor.ppm"
// and "logo1.ppm" ... "logo4.ppm". Returns false when a picture could not be written.
bool writePreviews(const std::string& artFolder, const std::string& outFolder);

}  // namespace pixelmoor
