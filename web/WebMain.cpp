// The paint program in the browser. The page (page.js) has filled the run
// folder /run before main starts: bin/ with the resource images and the work
// files kept from the last visit, images/ and extimgs/ from the browser's storage.
#include <memory>
#include <string>

#include <unistd.h>

#include <emscripten.h>

#include "Runtime.hpp"
#include "Program.hpp"
#include "RunFolder.hpp"
#include "ProgramContext.hpp"
#include "StrokeLog.hpp"
#include "WebDevice.hpp"

using namespace pixelmoor;

namespace {
// The page calls in between two passes, while main is inside the run: the one
// way to reach the program's log from there.
ProgramContext* running = nullptr;
}  // namespace

EM_JS(void, reportEnd, (int code), {
    if (Module.pixelmoorEnded) Module.pixelmoorEnded(code);
});

extern "C" {

// Hands the stroke log's buffered records to its file, for the page to store
// when it is hidden or reloaded between two passes. Returns 0, or the exit code
// of the run-time error this flush met; the program then ends at its next pass.
EMSCRIPTEN_KEEPALIVE int pixelmoorFlushLog() {
    if (programEnded() || !running) return 0;
    flushStrokeLog(running->log);
    return programEnded() ? endExitCode() : 0;
}

}  // extern "C"

int main() {
    if (::chdir((std::string(kRunFolder) + "/bin").c_str()) != 0) return 2;
    const auto program = std::make_unique<ProgramContext>(webDevice());
    running = program.get();
    const int code = runPixelmoor(*program);
    running = nullptr;
    webDevice().filesChanged();  // the log is gone after the exit button
    reportEnd(code);
    return code;
}
