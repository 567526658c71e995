/*
 * Decodes a still WebP through the library straight into the picture's own memory. The features
 * call gives the size and the animation flag, allocatePicture checks the size and provides the
 * pixels, and the decoder is then pointed at them, so nothing is copied or reordered afterwards.
 */
#include "FormatLibraries.hpp"
#include "PictureDecoding.hpp"

namespace pixelmoor {

namespace {
std::string problemOf(VP8StatusCode s) {
    switch (s) {
        case VP8_STATUS_NOT_ENOUGH_DATA: return kCutShort;
        case VP8_STATUS_OUT_OF_MEMORY: return "too large for the memory";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported kind of WebP";
        default: return kCorrupt;
    }
}
}  // namespace

// A still picture; an animation is refused (its frames would need composing).
bool decodeWebp(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why) {
    const WebpLibrary* webp = webpLibrary(why);
    if (!webp) return false;
    WebPBitstreamFeatures features;
    // WebPGetFeatures itself is an inline wrapper in the library's header; this is the function
    // behind it, which takes the header's ABI version to detect a library that does not match.
    if (const VP8StatusCode s = webp->WebPGetFeaturesInternal(data, size, &features, WEBP_DECODER_ABI_VERSION);
        s != VP8_STATUS_OK) {
        why = problemOf(s);
        return false;
    }
    if (features.has_animation) {
        why = "animated WebP is not read (only still pictures)";
        return false;
    }
    if (!allocatePicture(features.width, features.height, picture, why)) return false;
    const std::size_t stride = std::size_t(picture.width) * 4;
    auto* out = reinterpret_cast<std::uint8_t*>(picture.argb.get());
    // B, G, R, A bytes are 0xAARRGGBB in memory.
    WebPDecoderConfig config;
    // Has to come before the fields below are set, because it resets the whole config.
    if (!webp->WebPInitDecoderConfigInternal(&config, WEBP_DECODER_ABI_VERSION)) {
        why = "unsupported kind of WebP";
        return false;
    }
    config.output.colorspace = MODE_BGRA;
    // The library then writes into the given buffer without owning it, so picture alone frees the
    // memory.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = int(stride);
    config.output.u.RGBA.size = stride * std::size_t(picture.height);
    // A failure can leave some rows decoded; decodePicture drops them with the picture.
    if (const VP8StatusCode s = webp->WebPDecode(data, size, &config); s != VP8_STATUS_OK) {
        why = problemOf(s);
        return false;
    }
    return true;
}

}  // namespace pixelmoor
