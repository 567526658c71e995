// cursor_probe: prints how many pixels of the pointer's current image can be
// seen (alpha above 0); 0 means the system pointer is hidden where it stands.
// For the window tests under Xvfb.
#include <cstdio>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("cursor_probe: cannot open the display\n", stderr);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fputs("cursor_probe: no cursor image\n", stderr);
        return 1;
    }
    long seen = 0;
    for (long i = 0; i < long{image->width} * image->height; ++i) {
        if (((image->pixels[i] >> 24) & 0xFF) != 0) ++seen;
    }
    std::printf("%ld\n", seen);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
