#pragma once
// The editor's buttons and the resource images they lie on, one row each. The
// main loop walks the rows in order every pass and runs the action of each row
// its press rule accepts; the actions themselves are bound in the shell.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "EditorState.hpp"
#include "ScreenLayout.hpp"

namespace pixelmoor {

namespace layout {

// A resource image: where the program draws it, its size as the artwork
// generator writes it and the index left out when drawing it (-1: none).
struct ArtPlacement {
    const char* file;
    int left, top;
    int width, height;
    int transparent;
};

enum class Art : std::uint8_t {
    Logo, Picture1, Picture2, Picture3, Picture4, StartButton, Border,  // logo screen
    Menu, Banner, RightPanel, Sizes, TileButtons,                      // editor
};
inline constexpr int kPanelTransparent = 36, kLogoTransparent = 15;
inline constexpr ArtPlacement kArtwork[] = {
    {"logo.PIK", 120, 10, 400, 100, kLogoTransparent},
    {"image1.PIK", 170, 110, 300, 280, -1},
    {"image2.PIK", 170, 110, 300, 280, -1},
    {"image3.PIK", 170, 110, 300, 280, -1},
    {"image4.PIK", 170, 110, 300, 280, -1},
    {"button.PIK", 280, 400, 78, 43, -1},
    // Drawn down both side edges of the logo screen, one tile under the other.
    {"border.PIK", 0, 0, 32, 32, kLogoTransparent},
    {"menu.PIK", 1, 417, 414, 63, kPanelTransparent},
    {"logo2.PIK", 160, 3, 231, 31, kPanelTransparent},
    {"menu2.PIK", 525, 0, 115, 480, kPanelTransparent},
    {"sizes.PIK", 516, 332, 124, 68, kPanelTransparent},
    {"gmpik.PIK", 415, 417, 110, 63, kPanelTransparent},
};
static_assert(std::size(kArtwork) == std::size_t(Art::TileButtons) + 1, "one placement per image, in its order");
constexpr const ArtPlacement& art(Art a) { return kArtwork[std::size_t(a)]; }
// The editor's images in the order start-up draws them.
inline constexpr Art kEditorArt[] = {Art::Menu, Art::Banner, Art::RightPanel, Art::Sizes, Art::TileButtons};
// The logo screen's picture k = 0 .. 3.
constexpr const ArtPlacement& picture(int k) { return kArtwork[std::size_t(Art::Picture1) + std::size_t(k)]; }

// One image drawn at one place.
struct ArtAt {
    const ArtPlacement* art;
    int left, top;
};
// The logo screen with picture k = 0 .. 3, in drawing order: the border tile
// runs down both side edges.
inline constexpr int kBorderTiles = 15;
constexpr std::array<ArtAt, 3 + 2 * kBorderTiles> logoScreenArt(int k) {
    const ArtPlacement &border = art(Art::Border), &pic = picture(k);
    std::array<ArtAt, 3 + 2 * kBorderTiles> a{};
    a[0] = {&art(Art::Logo), art(Art::Logo).left, art(Art::Logo).top};
    a[1] = {&pic, pic.left, pic.top};
    a[2] = {&art(Art::StartButton), art(Art::StartButton).left, art(Art::StartButton).top};
    for (int i = 0; i < kBorderTiles; ++i) {
        a[std::size_t(3 + i)] = {&border, border.left, border.top + border.height * i};
        a[std::size_t(3 + kBorderTiles + i)] = {&border, kWholeScreen.right() + 1 - border.width, border.top + border.height * i};
    }
    return a;
}

// When a row is tested: outside region selection, during it, or always.
enum class When : std::uint8_t { Painting, Selecting, Always };

// Which press runs a row's action, the pointer over its region.
enum class Press : std::uint8_t {
    Held,         // every pass the left button is down
    EitherHeld,   // every pass either button is down
    EitherFree,   // every pass either button is down while the press latch is off
    Latched,      // once per left press: the press latch is set
    BeganOn,      // once per left press that began on the region (file and tile actions)
    HeldBeganOn,  // every pass the left button is down, if the press began on the region
    EveryPass,    // every pass, wherever the pointer is: the action tests it itself
};

enum class Act : std::uint8_t {
    ChooseTool, ChooseSize, PickColor, Paint, EnterName, Save, Export, Import, Open, New,
    ToggleTileMode, TileGrid, PointerMode, PlaceCorner, Exit,
    Count
};

struct ScreenAction {
    Region region;
    const ArtPlacement* art;  // the image that draws the button; nullptr: the program draws it
    When when;
    Press press;
    Act act;
    Tool tool = Tool::None;        // the tool a tool button chooses
    int value = 0;                 // the brush or tile size a size button chooses
    Cursor cursor = Cursor::Hand;  // the canvas glyph of the mode a button starts
};

// Rows of the common kinds.
constexpr ScreenAction toolRow(const Region& r, Tool t) {
    return {r, &art(Art::RightPanel), When::Painting, Press::Held, Act::ChooseTool, t};
}
constexpr ScreenAction sizeRow(int i) {
    return {kSizeButtons[i].region, &art(Art::Sizes), When::Painting, Press::Held, Act::ChooseSize, Tool::None,
            kSizeButtons[i].size};
}
// A file or tile action: only a press that began on the button, so a stroke
// sliding off the canvas never starts one.
constexpr ScreenAction fileRow(const Region& r, Art a, Act act, int value = 0) {
    return {r, &art(a), When::Painting, Press::BeganOn, act, Tool::None, value};
}

// In the order a pass tests them: a row may change what a later row sees.
inline constexpr ScreenAction kScreenActions[] = {
    toolRow(kPenButton, Tool::Pen),
    toolRow(kBrushButton, Tool::Brush),
    toolRow(kSprayButton, Tool::Spray),
    toolRow(kFillButton, Tool::Fill),
    toolRow(kEraserButton, Tool::Eraser),
    sizeRow(0), sizeRow(1), sizeRow(2), sizeRow(3), sizeRow(4),
    sizeRow(5), sizeRow(6), sizeRow(7), sizeRow(8), sizeRow(9),
    {kPaletteGrid, nullptr, When::Painting, Press::EitherHeld, Act::PickColor},
    {kCanvasBand, nullptr, When::Painting, Press::EitherFree, Act::Paint},
    {kNameField, nullptr, When::Painting, Press::Held, Act::EnterName},
    fileRow(kSaveButton, Art::Menu, Act::Save),
    fileRow(kExportButton, Art::Menu, Act::Export),
    fileRow(kImportButton, Art::Menu, Act::Import),
    fileRow(kOpenButton, Art::Menu, Act::Open),
    fileRow(kNewButton, Art::Menu, Act::New),
    fileRow(kTileModeButton, Art::TileButtons, Act::ToggleTileMode),
    fileRow(kTile16Button, Art::TileButtons, Act::TileGrid, 16),
    fileRow(kTile32Button, Art::TileButtons, Act::TileGrid, 32),
    fileRow(kTile48Button, Art::TileButtons, Act::TileGrid, 48),
    // Pointer mode's button also works during a selection; its corners come next.
    {kPointerModeButton, &art(Art::RightPanel), When::Always, Press::Latched, Act::PointerMode, Tool::None, 0,
     Cursor::Pointer},
    {kCanvasBand, nullptr, When::Selecting, Press::EveryPass, Act::PlaceCorner},
    // Exit acts while held, so a press that began on it ends the program at once.
    {kExitButton, &art(Art::Menu), When::Always, Press::HeldBeganOn, Act::Exit},
};

// The first row of an action.
constexpr const ScreenAction& actionRow(Act a) {
    for (const ScreenAction& row : kScreenActions)
        if (row.act == a) return row;
    return kScreenActions[0];
}

}  // namespace layout

}  // namespace pixelmoor
