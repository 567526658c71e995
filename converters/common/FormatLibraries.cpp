/*
 * Loads the picture libraries at run time with dlopen and fills one table of function pointers for
 * each, so the program can start without them. A macro generates one accessor per library. Its
 * first call opens the library, looks up the listed functions and keeps the outcome, good or bad,
 * until the program ends. A caller gets the table only when every lookup succeeded, otherwise
 * nullptr and the stored reason.
 */
#include "FormatLibraries.hpp"

#include <dlfcn.h>

namespace pixelmoor {

namespace {

std::string missing(const char* soname, const char* package, const char* format) {
    return std::string(format) + " needs " + soname + " (Debian package " + package + "), which cannot be loaded";
}

void* openLibrary(const char* soname, const char* package, const char* format, std::string& problem) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) problem = missing(soname, package, format);
    return handle;
}

// F is deduced from the table's member, so the untyped symbol takes the type declared in the
// library's header. After a miss the other lookups still run, but the first missing name is the
// one reported.
template <typename F>
void lookUp(void* handle, const char* name, F& f, const char* soname, std::string& problem) {
    f = reinterpret_cast<F>(::dlsym(handle, name));
    if (!f && problem.empty()) problem = std::string(soname) + " lacks " + name;
}

// An empty problem means that every pointer in library is set.
template <typename L>
struct Opened {
    L library;
    std::string problem;
};

template <typename L>
const L* result(const Opened<L>& o, std::string& why) {
    if (o.problem.empty()) return &o.library;
    why = o.problem;
    return nullptr;
}

}  // namespace

#define PIXELMOOR_LOOK_UP(name) lookUp(handle, #name, o.library.name, soname, o.problem);
// The static is initialised once even when threads race for it, and a failed opening is not tried
// again. The handle stays open on purpose: the pointers handed out would dangle after dlclose.
#define PIXELMOOR_OPENER(Library, function, list, soName, package, format)           \
    const Library* function(std::string& why) {                                     \
        static const Opened<Library> opened = [] {                                  \
            Opened<Library> o;                                                      \
            const char* soname = soName;                                            \
            if (void* handle = openLibrary(soname, package, format, o.problem)) {   \
                list(PIXELMOOR_LOOK_UP)                                             \
            }                                                                       \
            return o;                                                               \
        }();                                                                        \
        return result(opened, why);                                                 \
    }

PIXELMOOR_OPENER(SpngLibrary, spngLibrary, PIXELMOOR_SPNG_FUNCTIONS, "libspng.so.0", "libspng0", "PNG")
PIXELMOOR_OPENER(TurboJpegLibrary, turboJpegLibrary, PIXELMOOR_TURBOJPEG_FUNCTIONS, "libturbojpeg.so.0", "libturbojpeg0",
                 "JPEG")
PIXELMOOR_OPENER(GifLibrary, gifLibrary, PIXELMOOR_GIF_FUNCTIONS, "libgif.so.7", "libgif7", "GIF")
PIXELMOOR_OPENER(WebpLibrary, webpLibrary, PIXELMOOR_WEBP_FUNCTIONS, "libwebp.so.7", "libwebp7", "WebP")

#undef PIXELMOOR_OPENER
#undef PIXELMOOR_LOOK_UP

std::string libraryProblem(const char* soname, const char* package, const char* format) {
    std::string problem;
    // dlclose gives back only the reference taken here, so a library that an accessor has opened
    // stays loaded.
    if (void* handle = openLibrary(soname, package, format, problem)) ::dlclose(handle);
    return problem;
}

}  // namespace pixelmoor
