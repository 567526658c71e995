// make_artwork FOLDER [--preview PREVIEW_FOLDER]
// Draws the paint program's resource images and writes them into FOLDER. With
// --preview it also writes the editor and logo screens as the program shows
// them, as PPM pictures, into PREVIEW_FOLDER.
#include <cstdio>
#include <cstring>
#include <string>

#include "Artwork.hpp"

using namespace pixelmoor;

int main(int argc, char** argv) {
    std::string folder, preview;
    bool usable = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc)
            preview = argv[++i];
        else if (folder.empty() && argv[i][0] != '-')
            folder = argv[i];
        else
            usable = false;
    }
    if (!usable || folder.empty()) {
        std::fputs("usage: make_artwork FOLDER [--preview PREVIEW_FOLDER]\n", stderr);
        return 2;
    }
    std::string failed;
    if (int e = writeArtwork(folder, failed)) {
        std::fprintf(stderr, "make_artwork: cannot write %s/%s: %s\n", folder.c_str(), failed.c_str(), std::strerror(e));
        return 1;
    }
    if (!preview.empty() && !writePreviews(folder, preview)) {
        std::fprintf(stderr, "make_artwork: cannot write the previews into %s\n", preview.c_str());
        return 1;
    }
    return 0;
}
