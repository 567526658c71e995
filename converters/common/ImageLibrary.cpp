/*
 * Moves pictures between files and memory. Loading reads the whole file into a buffer and lets the
 * decoder work on that, so the buffer lives only as long as the call. Saving describes the
 * caller's pixels in a PngImage, without copying them here, and passes it to the PNG writer.
 */
#include "ImageLibrary.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ArgumentMode.hpp"
#include "FileNames.hpp"
#include "PictureLimits.hpp"
#include "PngEncoding.hpp"

namespace pixelmoor {

namespace {
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

bool readPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    Descriptor d;
    d.fd = ::open(resolveIgnoringCase(path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // fstat is skipped when open failed, so errno still belongs to the call that went wrong.
    if (d.fd < 0 || ::fstat(d.fd, &st) != 0) {
        why = describeErrno(errno);
        return false;
    }
    if (std::uint64_t(st.st_size) > kMaxInputBytes) {
        why = "too large (" + std::to_string(st.st_size) + " bytes; at most " + std::to_string(kMaxInputBytes) + ")";
        return false;
    }
    bytes.resize(std::size_t(st.st_size));
    // read may return less than asked, so the loop goes on from at until the size taken from fstat
    // is reached. Bytes appended later are ignored, and an empty file gives an empty buffer and
    // true.
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t k = ::read(d.fd, bytes.data() + at, bytes.size() - at);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
            why = "read error: " + describeErrno(errno);
            return false;
        }
        if (k == 0) {
            why = "file changed while reading";
            return false;
        }
        at += std::size_t(k);
    }
    return true;
}

bool loadImage(const std::string& path, ImagePicture& picture, std::string& why) {
    std::vector<std::uint8_t> bytes;
    return readPictureFile(path, bytes, why) && decodePicture(bytes.data(), bytes.size(), picture, why);
}

// Rows are packed from the top without padding: in a picture 3 wide, row 2 starts at pixel 6. y is
// not checked against the height.
const std::uint32_t* imageRow(const ImagePicture& picture, int y) {
    return picture.argb.get() + std::size_t(y) * std::size_t(picture.width);
}

bool savePngBgr(const std::uint8_t* pixels, int width, int height, std::size_t pitch, const std::string& path,
                std::string& why) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.kind = PngPixels::Bgr;
    image.rows = pixels;
    // The pitch is in bytes and may exceed width * 3 when the caller's rows are padded.
    image.pitch = pitch;
    return writePngFile(path, image, why);
}

bool savePngRgba(const std::uint8_t* pixels, int width, int height, const std::string& path, std::string& why) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.kind = PngPixels::Rgba;
    image.rows = pixels;
    image.pitch = std::size_t(width) * 4;
    return writePngFile(path, image, why);
}

}  // namespace pixelmoor
