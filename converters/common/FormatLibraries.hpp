#pragma once
// The format libraries, opened on the first picture that needs one: BMP and
// raster work loads none of them. Each function keeps its declared type.
#include <gif_lib.h>
#include <spng.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <string>

namespace pixelmoor {

#define PIXELMOOR_SPNG_FUNCTIONS(F)                                                                              \
    F(spng_ctx_new) F(spng_ctx_free) F(spng_set_image_limits) F(spng_set_chunk_limits) F(spng_set_crc_action)    \
    F(spng_set_png_buffer) F(spng_get_ihdr) F(spng_decode_image) F(spng_strerror) F(spng_set_png_stream)         \
    F(spng_set_ihdr) F(spng_set_plte) F(spng_set_trns) F(spng_encode_image) F(spng_encode_row)
#define PIXELMOOR_TURBOJPEG_FUNCTIONS(F) \
    F(tjInitDecompress) F(tjDestroy) F(tjDecompressHeader3) F(tjDecompress2) F(tjGetErrorStr2)
#define PIXELMOOR_GIF_FUNCTIONS(F)                                                                              \
    F(DGifOpen) F(DGifCloseFile) F(DGifGetRecordType) F(DGifGetExtension) F(DGifGetExtensionNext)               \
    F(DGifExtensionToGCB) F(DGifGetImageDesc) F(DGifGetCode) F(DGifGetCodeNext) F(DGifGetLine) F(GifErrorString)
#define PIXELMOOR_WEBP_FUNCTIONS(F) F(WebPGetFeaturesInternal) F(WebPInitDecoderConfigInternal) F(WebPDecode)

#define PIXELMOOR_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
struct SpngLibrary {
    PIXELMOOR_SPNG_FUNCTIONS(PIXELMOOR_FUNCTION_POINTER)
};
struct TurboJpegLibrary {
    PIXELMOOR_TURBOJPEG_FUNCTIONS(PIXELMOOR_FUNCTION_POINTER)
};
struct GifLibrary {
    PIXELMOOR_GIF_FUNCTIONS(PIXELMOOR_FUNCTION_POINTER)
};
struct WebpLibrary {
    PIXELMOOR_WEBP_FUNCTIONS(PIXELMOOR_FUNCTION_POINTER)
};
#undef PIXELMOOR_FUNCTION_POINTER

// The library, opened once; nullptr when it cannot be had, with why in `why`.
const SpngLibrary* spngLibrary(std::string& why);
const TurboJpegLibrary* turboJpegLibrary(std::string& why);
const GifLibrary* gifLibrary(std::string& why);
const WebpLibrary* webpLibrary(std::string& why);

// Opens a shared library by name and closes it again: "" or, in plain words,
// why `format` cannot be read without it (for tests and messages).
std::string libraryProblem(const char* soname, const char* package, const char* format);

}  // namespace pixelmoor
