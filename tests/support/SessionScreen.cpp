// session_screen ARTWORK_DIR WORK_DIR SESSION...
// Plays session files, one after the other, on the headless device in a fresh run folder WORK_DIR
// (bin/ with the resource images, images/, extimgs/) and writes the screen as
// it stood at the end of the session to WORK_DIR/screen.ppm. The files the
// session wrote stay in the run folder, for comparison with the other devices.
#include <cstdio>
#include <filesystem>
#include <string>

#include "HeadlessDevice.hpp"
#include "Program.hpp"
#include "SessionScript.hpp"

using namespace pixelmoor;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: session_screen ARTWORK_DIR WORK_DIR SESSION...\n", stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path work = fs::absolute(argv[2]);
    std::error_code ec;
    for (const char* sub : {"bin", "images", "extimgs"}) fs::create_directories(work / sub, ec);
    for (const auto& e : fs::directory_iterator(argv[1], ec))
        if (e.path().extension() == ".PIK")
            fs::copy_file(e.path(), work / "bin" / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "session_screen: cannot fill %s: %s\n", work.c_str(), ec.message().c_str());
        return 1;
    }
    HeadlessDevice d;
    std::string error;
    for (int i = 3; i < argc; ++i) {
        if (!loadSession(argv[i], d, error)) {
            std::fprintf(stderr, "session_screen: %s\n", error.c_str());
            return 1;
        }
    }
    const std::string shot = (work / "screen.ppm").string();
    bool saved = false;
    d.onWait = [&](HeadlessDevice& dev, const Framebuffer& screen) {
        if (!saved && dev.script.empty()) saved = saveScreenPpm(screen, shot);
    };
    fs::current_path(work / "bin");
    const int code = runPixelmoor(d);
    if (!saved) {
        std::fprintf(stderr, "session_screen: the session ended before its last step (exit code %d)\n", code);
        return 1;
    }
    return code;
}
