/*
 * Runs the paint program inside the test process, with the run folder's bin as current directory
 * and a scripted device in place of a screen. The program's context outlives the run, so tests can
 * inspect it afterwards.
 */
#include "ProgramHarness.hpp"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "Graphics.hpp"
#include "Program.hpp"

using namespace pixelmoor;

ProgramRun::ProgramRun() {
    for (const char* sub : {"bin", "images", "extimgs"}) ::mkdir((root / sub).c_str(), 0777);
}

void ProgramRun::installArtwork() {
#ifdef PIXELMOOR_ARTWORK_DIR
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(PIXELMOOR_ARTWORK_DIR))
        if (e.path().extension() == ".PIK") fs::copy_file(e.path(), fs::path(bin()) / e.path().filename(), fs::copy_options::overwrite_existing);
#endif
}

int ProgramRun::run() {
    ScopedChdir in(bin());
    program = std::make_unique<ProgramContext>(dev);
    return runPixelmoor(*program);
}

std::string ProgramRun::logOnDisk() {
    // Buffered strokes reach the disk only on a flush. The relative name works because run() has
    // made bin the current folder.
    flushText(program->log.file.out);
    return readFile("savebuf.buf");
}

void passLogoScreen(HeadlessDevice& d) {
    static_assert(layout::kStartButton.contains(kRestX, kRestY));
    then(d, kRestX, kRestY, kLeft, 1);
    rest(d, 0);  // released before the editor starts
}

int runWatchingTheFailure(ProgramRun& p, AfterFailure& after) {
    // Static, so the lambda below can write to it without a capture.
    static Framebuffer underTheBox;
    p.dev.onFailure = [](HeadlessDevice&) { underTheBox = screen(); };
    p.dev.onWait = [&after](HeadlessDevice& d, const Framebuffer&) { after.framesShown += !d.failuresShown.empty(); };
    const int code = p.run();
    // Compared only if a box was shown; otherwise underTheBox may hold an earlier run's screen.
    after.drawn = !p.dev.failuresShown.empty() && std::memcmp(underTheBox.pixels, screen().pixels, sizeof underTheBox.pixels) != 0;
    return code;
}

int pixelAt(int x, int y) { return screen().pixels[y * kScreenWidth + x]; }
