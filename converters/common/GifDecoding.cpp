/*
 * Decodes a GIF held in memory into one ARGB picture the size of the logical screen. giflib pulls
 * its bytes through a callback whose read position is also used to judge whether a frame can fit
 * in what is left. Records are handled strictly in file order up to the terminator: a graphics
 * control extension sets the transparent index for the first frame, that frame is painted, and
 * later ones are only skipped through. Rows already painted remain after a failure, so the picture
 * counts only when the result is true.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "FormatLibraries.hpp"
#include "PictureDecoding.hpp"
#include "PictureLimits.hpp"

namespace pixelmoor {

namespace {

// A 12-bit code gives at most 4096 pixels: fewer bytes cannot hold a frame.
constexpr std::uint64_t kMostPixelsPerByte = 4096 * 8 / 12;

struct Memory {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// giflib's read callback. Near the end it hands over fewer bytes than asked, or 0, which giflib
// reports as a read error or an early end. Since at never passes size, the subtraction cannot
// wrap.
int readMemory(GifFileType* gif, GifByteType* to, int n) {
    auto* m = static_cast<Memory*>(gif->UserData);
    const std::size_t k = std::min(std::size_t(n < 0 ? 0 : n), m->size - m->at);
    std::memcpy(to, m->data + m->at, k);
    m->at += k;
    return int(k);
}

// Closes the decoder on every return path. It must be declared after the Memory it reads from, so
// that it is destroyed first.
struct File {
    const GifLibrary& lib;
    GifFileType* gif = nullptr;
    ~File() {
        int e = 0;
        if (gif) lib.DGifCloseFile(gif, &e);
    }
};

std::string problemOf(const GifLibrary& lib, int e) {
    switch (e) {
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON: return kCutShort;
        case D_GIF_ERR_NOT_ENOUGH_MEM: return "too large for the memory";
        default: {
            const char* text = lib.GifErrorString(e);
            return std::string(kCorrupt) + (text ? std::string(" (") + text + ")" : std::string());
        }
    }
}

// The rows of an interlaced frame in the order the file gives them.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Four passes cover each row once: a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5,
    // 7, 9.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    return rows;
}

}  // namespace

// The first frame on the logical screen (what lies outside it transparent); the
// later frames' sizes are checked and their data read through to the end, so a
// file cut short or a frame too large is refused.
bool decodeGif(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why) {
    const GifLibrary* lib = gifLibrary(why);
    if (!lib) return false;
    Memory memory{data, size};
    File f{*lib};
    int e = 0;
    f.gif = lib->DGifOpen(&memory, readMemory, &e);
    if (!f.gif) {
        why = problemOf(*lib, e);
        return false;
    }
    GifFileType* g = f.gif;
    if (!allocatePicture(g->SWidth, g->SHeight, picture, why)) return false;
    // No palette index equals -1, so without a transparent colour every pixel is opaque.
    int transparent = -1;
    bool haveFrame = false;
    std::vector<GifPixelType> line;
    for (;;) {
        GifRecordType record;
        if (lib->DGifGetRecordType(g, &record) == GIF_ERROR) {
            why = problemOf(*lib, g->Error);
            return false;
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (lib->DGifGetExtension(g, &code, &block) == GIF_ERROR) {
                why = problemOf(*lib, g->Error);
                return false;
            }
            // Only an extension ahead of the first frame matters, as later frames are not painted.
            // block[0] is the length of the data that starts at block + 1.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && !haveFrame) {
                GraphicsControlBlock gcb;
                if (lib->DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read up to the null block, or the next record would
            // be looked for in the middle of this one.
            while (block) {
                if (lib->DGifGetExtensionNext(g, &block) == GIF_ERROR) {
                    why = problemOf(*lib, g->Error);
                    return false;
                }
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (lib->DGifGetImageDesc(g) == GIF_ERROR) {
            why = problemOf(*lib, g->Error);
            return false;
        }
        const GifImageDesc& d = g->Image;
        if (!pictureSizeAllowed(d.Width, d.Height)) {
            why = d.Width <= 0 || d.Height <= 0 ? std::string(kCorrupt) + " (a frame without pixels)"
                                                : tooLarge(d.Width, d.Height);
            return false;
        }
        // With 100 bytes left at most 273000 pixels are possible, so a 600 x 500 frame is refused
        // before any row is decoded.
        if (std::uint64_t(d.Width) * std::uint64_t(d.Height) > (memory.size - memory.at) * kMostPixelsPerByte) {
            why = kCutShort;
            return false;
        }
        // Later frames are passed over as raw compressed blocks, without unpacking them; this
        // still notices data that stops early.
        if (haveFrame) {
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (lib->DGifGetCode(g, &codeSize, &block) == GIF_ERROR) {
                why = problemOf(*lib, g->Error);
                return false;
            }
            while (block) {
                if (lib->DGifGetCodeNext(g, &block) == GIF_ERROR) {
                    why = problemOf(*lib, g->Error);
                    return false;
                }
            }
            continue;
        }
        haveFrame = true;
        // A frame's own colour table goes before the one shared by the whole file.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
        if (!map) {
            why = std::string(kCorrupt) + " (no colour table)";
            return false;
        }
        std::uint32_t argbOf[256];
        for (int i = 0; i < 256; ++i) {
            // Indices past the end of a short table become opaque black, so any pixel byte can be
            // looked up. Red 255, green 128, blue 0 gives 0xFFFF8000.
            const GifColorType c = i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
            argbOf[i] = i == transparent ? 0u : 0xFF000000u | std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
        }
        line.resize(std::size_t(d.Width));
        for (const int y : rowOrder(d.Height, d.Interlace)) {
            // Every row is decoded, even one below the screen, because the compressed stream can
            // only be read in order.
            if (lib->DGifGetLine(g, line.data(), d.Width) == GIF_ERROR) {
                why = problemOf(*lib, g->Error);
                return false;
            }
            const int row = d.Top + y;
            if (row < 0 || row >= picture.height) continue;
            std::uint32_t* out = picture.argb.get() + std::size_t(row) * std::size_t(picture.width);
            for (int x = 0; x < d.Width; ++x) {
                const int column = d.Left + x;
                // Clips at the right edge: with Left 90 on a screen 100 wide, the frame's first 10
                // columns are kept.
                if (column < picture.width) out[column] = argbOf[line[std::size_t(x)]];
            }
        }
    }
    if (!haveFrame) {
        why = std::string(kCorrupt) + " (no frame)";
        return false;
    }
    return true;
}

}  // namespace pixelmoor
