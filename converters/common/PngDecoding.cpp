/*
 * Decodes a PNG through the spng library into packed 0xAARRGGBB pixels. decodePng sets the limits
 * on the context, reads the header, compares the size it claims with the length of the file, and
 * only then allocates. The library decodes straight into the picture's memory, where the bytes are
 * finally reordered in place. Context frees the library's handle on every return path.
 */
#include "FormatLibraries.hpp"
#include "PictureDecoding.hpp"
#include "PictureLimits.hpp"

namespace pixelmoor {

namespace {

// Ancillary chunks (text, profiles) are not needed; their sum is bounded so a
// file cannot make the library hold much more than its pixels.
constexpr std::size_t kChunkLimit = std::size_t(16) << 20;

struct Context {
    const SpngLibrary& png;
    // Must stay declared after png, because members are initialised in order and this one calls
    // through that reference.
    spng_ctx* ctx = png.spng_ctx_new(0);
    ~Context() { png.spng_ctx_free(ctx); }
};

std::string problemOf(const SpngLibrary& png, int e) {
    switch (e) {
        case SPNG_IO_EOF:
        case SPNG_EOF: return kCutShort;
        case SPNG_ECHUNK_LIMITS: return std::string(kCorrupt) + " (a chunk is larger than any picture needs)";
        default: return std::string(kCorrupt) + " (" + png.spng_strerror(e) + ")";
    }
}

}  // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why) {
    const SpngLibrary* png = spngLibrary(why);
    if (!png) return false;
    Context c{*png};
    if (!c.ctx) {
        why = "too large for the memory";
        return false;
    }
    // Set before the header is read: spng_get_ihdr checks the size against these limits and
    // reports SPNG_EUSER_WIDTH or SPNG_EUSER_HEIGHT, handled below.
    png->spng_set_image_limits(c.ctx, std::uint32_t(kMaxColumns), std::uint32_t(kMaxRows));
    png->spng_set_chunk_limits(c.ctx, kChunkLimit, kChunkLimit);
    // A wrong checksum fails the decoding when the chunk is critical; an ancillary chunk is merely
    // dropped.
    png->spng_set_crc_action(c.ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    png->spng_set_png_buffer(c.ctx, data, size);
    spng_ihdr ihdr{};
    if (const int e = png->spng_get_ihdr(c.ctx, &ihdr)) {
        if (e == SPNG_EUSER_WIDTH || e == SPNG_EUSER_HEIGHT) {
            // The header's own numbers, for the message.
            auto be32 = [&](std::size_t at) {
                return size >= at + 4 ? std::int64_t(data[at]) << 24 | std::int64_t(data[at + 1]) << 16 |
                                            std::int64_t(data[at + 2]) << 8 | std::int64_t(data[at + 3])
                                      : 0;
            };
            // The signature takes 8 bytes and the first chunk's length and type 8 more, so the
            // width is at byte 16 and the height at byte 20.
            why = tooLarge(be32(16), be32(20));
        } else {
            why = problemOf(*png, e);
        }
        return false;
    }
    // Deflate packs at most 1032 bytes into one: fewer cannot hold the rows.
    const std::uint64_t channels = ihdr.color_type == 2 ? 3 : ihdr.color_type == 4 ? 2 : ihdr.color_type == 6 ? 4 : 1;
    // The row rounded up to whole bytes, plus its filter byte: 10 pixels of 1-bit grey take (10 +
    // 7) / 8 + 1 = 3.
    const std::uint64_t rowBytes = (std::uint64_t(ihdr.width) * channels * ihdr.bit_depth + 7) / 8 + 1;
    // Only half the row bytes are asked for, so this stops gross mismatches before any allocation:
    // a 1000-byte file may claim up to about 2 MB of rows. Smaller shortfalls are left for the
    // decoding to find.
    if (rowBytes * ihdr.height / 2 > std::uint64_t(size) * 1032) {
        why = kCutShort;
        return false;
    }
    if (!allocatePicture(ihdr.width, ihdr.height, picture, why)) return false;
    const std::size_t bytes = std::size_t(picture.width) * std::size_t(picture.height) * 4;
    // SPNG_DECODE_TRNS applies a tRNS chunk to the alpha bytes; without it such pixels would come
    // out opaque.
    if (const int e = png->spng_decode_image(c.ctx, picture.argb.get(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS)) {
        why = problemOf(*png, e);
        return false;
    }
    // R, G, B, A bytes to 0xAARRGGBB.
    std::uint32_t* p = picture.argb.get();
    // Each word is built from all four of its bytes before it is stored over them, so no second
    // buffer is needed. Bytes 1, 2, 3, 255 become 0xFF010203.
    for (std::size_t i = 0, n = bytes / 4; i < n; ++i) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(p + i);
        p[i] = std::uint32_t(b[3]) << 24 | std::uint32_t(b[0]) << 16 | std::uint32_t(b[1]) << 8 | b[2];
    }
    return true;
}

}  // namespace pixelmoor
