/*
 * Encodes rows of pixels as a PNG file, passing the library's output to a TextWriter as it is
 * produced. writePngFile creates the target, encode sets up the header, palette and transparency
 * and then feeds the rows one by one, and writeToFile is the callback through which spng delivers
 * the bytes. The target is closed only when every row was encoded, and is abandoned otherwise. An
 * error of the writer takes precedence over the library's when the reason is reported.
 */
#include "PngEncoding.hpp"

#include <cerrno>
#include <vector>

#include "ArgumentMode.hpp"
#include "FormatLibraries.hpp"
#include "TextWriter.hpp"

namespace pixelmoor {

namespace {

struct Encoder {
    const SpngLibrary& png;
    // Initialised through png, so it must stay declared after it.
    spng_ctx* ctx = png.spng_ctx_new(SPNG_CTX_ENCODER);
    ~Encoder() { png.spng_ctx_free(ctx); }
};

// spng only learns that writing failed, not why; writePngFile asks the writer for the reason
// afterwards.
int writeToFile(spng_ctx*, void* user, void* data, std::size_t n) {
    auto* w = static_cast<TextWriter*>(user);
    return writeBytes(*w, static_cast<const char*>(data), n) ? SPNG_IO_ERROR : 0;
}

// spng's reason when the writer has none of its own.
bool encode(const Encoder& e, TextWriter& w, const PngImage& p) {
    const SpngLibrary& png = e.png;
    spng_ctx* const ctx = e.ctx;
    if (png.spng_set_png_stream(ctx, writeToFile, &w)) return false;
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(p.width);
    ihdr.height = std::uint32_t(p.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = p.kind == PngPixels::Palette ? SPNG_COLOR_TYPE_INDEXED
                      : p.kind == PngPixels::Rgba  ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                                   : SPNG_COLOR_TYPE_TRUECOLOR;
    if (png.spng_set_ihdr(ctx, &ihdr)) return false;
    if (p.kind == PngPixels::Palette) {
        spng_plte plte{};
        // paletteSize must be at most 256, the room in plte.entries.
        plte.n_entries = std::uint32_t(p.paletteSize);
        for (int i = 0; i < p.paletteSize; ++i)
            plte.entries[i] = {p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2], 255};
        if (png.spng_set_plte(ctx, &plte)) return false;
        if (p.transparentIndex >= 0 && p.transparentIndex < p.paletteSize) {
            spng_trns trns{};
            // A tRNS chunk lists alphas from index 0 up, and colours past its end count as opaque,
            // so it can stop at the transparent index: index 2 gives 255, 255, 0.
            trns.n_type3_entries = std::uint32_t(p.transparentIndex + 1);
            for (int i = 0; i <= p.transparentIndex; ++i) trns.type3_alpha[i] = i == p.transparentIndex ? 0 : 255;
            if (png.spng_set_trns(ctx, &trns)) return false;
        }
    }
    // In progressive mode this call only prepares the encoder, hence no image and no length; the
    // pixels follow in the row calls. SPNG_FMT_PNG means that rows arrive in the layout the header
    // describes, and SPNG_ENCODE_FINALIZE that the closing chunk is written after the last one.
    if (png.spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) return false;
    const std::size_t bytesPerPixel = p.kind == PngPixels::Palette ? 1 : p.kind == PngPixels::Rgba ? 4 : 3;
    const std::size_t rowBytes = std::size_t(p.width) * bytesPerPixel;
    // PNG stores red first, so BGR rows are swapped into this scratch row, 10 20 30 becoming 30 20
    // 10. For the other kinds it stays empty and the caller's rows are passed on directly.
    std::vector<std::uint8_t> rgb(p.kind == PngPixels::Bgr ? rowBytes : 0);
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.rows + std::size_t(y) * p.pitch;
        if (p.kind == PngPixels::Bgr) {
            for (std::size_t x = 0; x < rowBytes; x += 3) {
                rgb[x] = row[x + 2];
                rgb[x + 1] = row[x + 1];
                rgb[x + 2] = row[x];
            }
            row = rgb.data();
        }
        const int e = png.spng_encode_row(ctx, row, rowBytes);
        // SPNG_EOI is the answer to the last row and means the image is complete, not that it
        // failed.
        if (e != 0 && e != SPNG_EOI) return false;
    }
    return true;
}

}  // namespace

bool writePngFile(const std::string& path, const PngImage& image, std::string& why) {
    if (image.width <= 0 || image.height <= 0) {
        why = "a picture without pixels";
        return false;
    }
    const SpngLibrary* png = spngLibrary(why);
    if (!png) return false;
    Encoder enc{*png};
    if (!enc.ctx) {
        why = describeErrno(ENOMEM);
        return false;
    }
    TextWriter w;
    if (const int e = createText(w, path, WriteMode::ReplaceSafely)) {
        why = describeErrno(e);
        return false;
    }
    const bool encoded = encode(enc, w, image);
    if (!encoded) {
        // Asked before the writer is abandoned, while it can still tell its error; 0 means that
        // writing went well and the library refused the picture.
        const int e = flushText(w);
        abandonText(w);
        why = e ? describeErrno(e) : std::string("cannot be encoded");
        return false;
    }
    // Closing can fail as well, so success is reported only after it.
    if (const int e = closeText(w)) {
        why = describeErrno(e);
        return false;
    }
    return true;
}

}  // namespace pixelmoor
