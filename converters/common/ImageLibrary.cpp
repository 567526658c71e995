/*
 * Reads and writes pictures through SDL2_image without linking to it. imageLibraryProblem opens
 * the library once and fills the shared table of functions; loading and saving pass through ready
 * first, so a missing library becomes a message instead of a failed start. loadImage turns what it
 * decodes into one pixel format, which imageRow then reads, and the two PNG writers wrap the
 * caller's pixels in a surface that savePng writes and frees.
 */
#include "ImageLibrary.hpp"

#include <SDL_surface.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>

namespace pixelmoor {

namespace {

// The few functions used, looked up by name in the opened library (SDL's own
// come through its dependency on SDL2).
struct ImageFunctions {
    // The types have to match SDL's declarations, because lookUp casts the address dlsym gives and
    // the compiler cannot check it.
    SDL_Surface* (*load)(const char*) = nullptr;
    int (*savePng)(SDL_Surface*, const char*) = nullptr;
    const char* (*getError)() = nullptr;
    void (*freeSurface)(SDL_Surface*) = nullptr;
    SDL_Surface* (*convertFormat)(SDL_Surface*, Uint32, Uint32) = nullptr;
    SDL_Surface* (*surfaceFrom)(void*, int, int, int, int, Uint32) = nullptr;
};

template <typename F>
bool lookUp(void* handle, const char* name, F& f, std::string& problem) {
    f = reinterpret_cast<F>(::dlsym(handle, name));
    if (!f && problem.empty()) problem = std::string("the picture library lacks ") + name;
    return f != nullptr;
}

std::string openFunctions(const char* name, ImageFunctions& fn) {
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::string("other formats than bmp need ") + name + " (Debian package libsdl2-image-2.0-0), which cannot be loaded";
    std::string problem;
    lookUp(handle, "IMG_Load", fn.load, problem);
    lookUp(handle, "IMG_SavePNG", fn.savePng, problem);
    lookUp(handle, "SDL_GetError", fn.getError, problem);
    lookUp(handle, "SDL_FreeSurface", fn.freeSurface, problem);
    lookUp(handle, "SDL_ConvertSurfaceFormat", fn.convertFormat, problem);
    lookUp(handle, "SDL_CreateRGBSurfaceWithFormatFrom", fn.surfaceFrom, problem);
    // On success the handle stays open, since the pointers in fn lead into the library; after a
    // failure they must not be called.
    if (!problem.empty()) ::dlclose(handle);
    return problem;
}

ImageFunctions functions;

const ImageFunctions* ready(std::string& why) {
    const std::string& problem = imageLibraryProblem();
    if (!problem.empty()) {
        why = problem;
        return nullptr;
    }
    return &functions;
}

std::string lowerFirst(std::string text) {
    // Two capitals in a row are taken for an abbreviation and kept: "Unsupported file" becomes
    // "unsupported file", but "PNG error" stays.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

// The library's reason, or the system's when a file operation failed under it.
std::string saveProblem(const ImageFunctions& fn, int savedErrno) {
    if (savedErrno == ENOSPC) return "disk full";
    if (savedErrno == EACCES || savedErrno == EPERM) return "permission denied";
    const char* e = fn.getError();
    return e && *e ? lowerFirst(e) : std::string("cannot be written");
}

// Takes over s and frees it whether or not the write succeeds. With the library ready, a null s
// means that the surface could not be made, which is told as out of memory.
bool savePng(SDL_Surface* s, const std::string& path, std::string& why) {
    std::string problem;
    const ImageFunctions* fn = ready(problem);
    if (!fn || !s) {
        why = fn ? std::string("out of memory") : problem;
        if (fn && s) fn->freeSurface(s);
        return false;
    }
    // Cleared so that an old value is not taken for this call's reason, and read again before
    // freeSurface can change it.
    errno = 0;
    const bool ok = fn->savePng(s, path.c_str()) == 0;
    const int e = errno;
    fn->freeSurface(s);
    if (!ok) why = saveProblem(*fn, e);
    return ok;
}

}  // namespace

const std::string& imageLibraryProblem() {
    // A local static is initialised once, even with several threads calling; a failure is kept as
    // well and not tried again.
    static const std::string problem = openFunctions(kImageLibraryName, functions);
    return problem;
}

std::string imageLibraryProblemFor(const char* name) {
    // A table of its own, so that trying another name leaves the shared one alone.
    ImageFunctions fn;
    return openFunctions(name, fn);
}

ImagePicture::~ImagePicture() {
    if (surface) functions.freeSurface(surface);
}

bool loadImage(const std::string& path, ImagePicture& picture, std::string& why) {
    const ImageFunctions* fn = ready(why);
    if (!fn) return false;
    SDL_Surface* decoded = fn->load(path.c_str());
    if (!decoded) {
        const char* e = fn->getError();
        why = std::string("not a picture") + (e && *e ? " (" + lowerFirst(e) + ")" : std::string());
        return false;
    }
    SDL_Surface* argb = fn->convertFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    fn->freeSurface(decoded);
    if (!argb) {
        why = "out of memory";
        return false;
    }
    picture.surface = argb;
    picture.width = argb->w;
    picture.height = argb->h;
    return true;
}

const std::uint32_t* imageRow(const ImagePicture& picture, int y) {
    // pitch counts bytes and can be more than width * 4, hence the step in bytes before the cast
    // to pixels.
    const auto* base = static_cast<const unsigned char*>(picture.surface->pixels);
    return reinterpret_cast<const std::uint32_t*>(base + std::size_t(y) * std::size_t(picture.surface->pitch));
}

bool savePngBgr(const std::uint8_t* pixels, int width, int height, std::size_t pitch, const std::string& path,
                std::string& why) {
    std::string problem;
    const ImageFunctions* fn = ready(problem);
    if (!fn) {
        why = problem;
        return false;
    }
    // BGR24 is SDL's name for the byte order B, G, R.
    return savePng(fn->surfaceFrom(const_cast<std::uint8_t*>(pixels), width, height, 24, int(pitch),
                                   SDL_PIXELFORMAT_BGR24),
                   path, why);
}

bool savePngRgba(const std::uint8_t* pixels, int width, int height, const std::string& path, std::string& why) {
    std::string problem;
    const ImageFunctions* fn = ready(problem);
    if (!fn) {
        why = problem;
        return false;
    }
    // The surface only points at the caller's pixels, which must stay in place until savePng
    // returns. The cast drops const for SDL's signature, and packed rows make the pitch 40 bytes
    // for 10 pixels.
    return savePng(fn->surfaceFrom(const_cast<std::uint8_t*>(pixels), width, height, 32, width * 4,
                                   SDL_PIXELFORMAT_RGBA32),
                   path, why);
}

}  // namespace pixelmoor
