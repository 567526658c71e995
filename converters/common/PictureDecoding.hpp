#pragma once
// Pictures other than BMP, decoded from their bytes in memory by the format
// libraries (QOI by our own code). Every decoder reads the picture's size from
// its header and checks it against the limit before it allocates or decodes
// any pixel, and refuses a file that is cut short or damaged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pixelmoor {

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Webp, Qoi };

// The format named by the file's first bytes.
PictureFormat formatOfBytes(const std::uint8_t* data, std::size_t size);

// Zeroed memory from the system: pages a decoder never writes cost nothing.
struct FreeMemory {
    void operator()(std::uint32_t* p) const;
};

// A decoded picture as 0xAARRGGBB pixels (0 until decoded), rows top first, packed.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint32_t[], FreeMemory> argb;
};

// Decodes a picture of any format above but BMP; false with the reason in
// `why` ("too large ...", "file cut short", "corrupt data ...").
bool decodePicture(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why);

// For the decoders: checks the size against the limit and allocates the
// pixels; false with the reason in `why`.
bool allocatePicture(std::int64_t width, std::int64_t height, DecodedPicture& picture, std::string& why);
std::string tooLarge(std::int64_t width, std::int64_t height);

inline constexpr char kCutShort[] = "file cut short";
inline constexpr char kCorrupt[] = "corrupt data";

bool decodePng(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why);
bool decodeJpeg(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why);
bool decodeGif(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why);
bool decodeWebp(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why);
bool decodeQoi(const std::uint8_t* data, std::size_t size, DecodedPicture& picture, std::string& why);

}  // namespace pixelmoor
