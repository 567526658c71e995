/*
 * Recognises a picture by its leading bytes and hands it to the decoder for that format.
 * decodePicture empties the result before dispatching and again after a failure, so its caller
 * gets either a whole picture or an empty one, even when a decoder stopped halfway. The PNG, QOI
 * and WebP decoders call back into allocatePicture once they know the size, and that is where the
 * limits are applied and the pixel memory is obtained.
 */
#include "PictureDecoding.hpp"

#include <cstring>
#include <cstdlib>

#include "PictureLimits.hpp"

namespace pixelmoor {

namespace {
bool startsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n, std::size_t at = 0) {
    // The length is tested first, so memcmp never reads past the end of a short or empty file.
    return size >= at + n && std::memcmp(data + at, magic, n) == 0;
}
}  // namespace

PictureFormat formatOfBytes(const std::uint8_t* d, std::size_t n) {
    if (startsWith(d, n, "BM", 2)) return PictureFormat::Bmp;
    if (startsWith(d, n, "\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    if (startsWith(d, n, "\xff\xd8\xff", 3)) return PictureFormat::Jpeg;
    if (startsWith(d, n, "GIF87a", 6) || startsWith(d, n, "GIF89a", 6)) return PictureFormat::Gif;
    // RIFF is a container shared with other kinds of file, such as WAV sound, so the form name at
    // byte 8 must match too.
    if (startsWith(d, n, "RIFF", 4) && startsWith(d, n, "WEBP", 4, 8)) return PictureFormat::Webp;
    if (startsWith(d, n, "qoif", 4)) return PictureFormat::Qoi;
    return PictureFormat::Unknown;
}

// The pixels come from calloc, so they have to go back through free and not delete[].
void FreeMemory::operator()(std::uint32_t* p) const { std::free(p); }

std::string tooLarge(std::int64_t width, std::int64_t height) {
    return "too large (" + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
           std::to_string(kMaxColumns) + " x " + std::to_string(kMaxRows) + " and " + std::to_string(kMaxPixels) +
           " pixels)";
}

bool allocatePicture(std::int64_t width, std::int64_t height, DecodedPicture& picture, std::string& why) {
    if (!pictureSizeAllowed(width, height)) {
        // 32768 x 32768 passes both side limits but is still refused here, being 2^30 pixels where
        // 2^28 are allowed.
        why = width <= 0 || height <= 0 ? std::string(kCorrupt) + " (the picture has no pixels)" : tooLarge(width, height);
        return false;
    }
    // The size check above keeps this product within 2^28, so it cannot overflow and the block is
    // at most 1 GiB.
    picture.argb.reset(static_cast<std::uint32_t*>(std::calloc(std::size_t(width) * std::size_t(height), 4)));
    if (!picture.argb) {
        why = "too large for the memory";
        return false;
    }
    picture.width = int(width);
    picture.height = int(height);
    return true;
}

bool decodePicture(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why) {
    picture = DecodedPicture{};
    bool ok = false;
    switch (formatOfBytes(data, size)) {
        case PictureFormat::Png: ok = decodePng(data, size, picture, why); break;
        case PictureFormat::Jpeg: ok = decodeJpeg(data, size, picture, why); break;
        case PictureFormat::Gif: ok = decodeGif(data, size, picture, why); break;
        case PictureFormat::Webp: ok = decodeWebp(data, size, picture, why); break;
        case PictureFormat::Qoi: ok = decodeQoi(data, size, picture, why); break;
        case PictureFormat::Bmp:
        case PictureFormat::Unknown:
            why = "not a picture of a known format (BMP, PNG, JPEG, GIF, WebP or QOI)";
            break;
    }
    if (!ok) picture = DecodedPicture{};
    return ok;
}

}  // namespace pixelmoor
