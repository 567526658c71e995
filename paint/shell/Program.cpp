#include "Program.hpp"

#include "CanvasFrame.hpp"
#include "Drawings.hpp"
#include "EditorState.hpp"
#include "LogoScreen.hpp"
#include "Panels.hpp"
#include "PointerSprite.hpp"
#include "ProgramContext.hpp"
#include "Graphics.hpp"
#include "MainLoop.hpp"
#include "MouseService.hpp"
#include "Runtime.hpp"
#include "StrokeLog.hpp"
#include "TextFiles.hpp"
#include "NameEntry.hpp"
#include "RunLock.hpp"
#include "StopSignals.hpp"
#include "WorkFileNames.hpp"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "Directories.hpp"

namespace pixelmoor {

namespace {

// Returns early when the program has ended (programEnded()).
void startUp(ProgramContext& p) {
    mouseStartupCheck();
    if (programEnded()) return;
    const int driver = InstallUserDriver("svga256");
    // Without a display the graphics error comes first and alone.
    if (!lockRunFolder(p.runLock) && p.device.displayPresent()) {
        std::fprintf(stderr, "Pixelmoor is already running in the folder %s\n", runFolderName().c_str());
        p.device.showFailure("Pixelmoor is already running in the folder " + runFolderName() +
                             ".\n\nSwitch to its window: only one copy works in a folder at a time.");
        return haltProgram(1);
    }
    InitGraph(driver, 2, "");
    const StartClick startClick = showLogoScreen(p);
    // Closed on the logo screen: a leftover log stays exactly as it is.
    if (programEnded() || startClick.x < 0) return;
    const LeftoverLog leftover = openStrokeLog(p.log);
    if (programEnded()) return;

    // The editor starts from the record's own values, whatever the logo screen left.
    EditorState& editor = p.editor;
    const PointerState& pointer = p.pointer;
    editor = EditorState{};
    setPointerLimits(p.pointer, layout::kPointerArea);
    // The press that left the logo screen, if still held (the start button lies
    // over the export button), must not act in the editor.
    editor.pressLatch = pointer.leftButton != 0;
    editor.leftWasDown = pointer.leftButton != 0;
    editor.startClickMillis = startClick.millis;
    editor.startClickX = startClick.x;
    editor.startClickY = startClick.y;

    drawMenus();
    drawSidePanel();
    drawTilePanel(editor);

    readPointer(p.pointer);
    editor.lastX = pointer.x;
    editor.lastY = pointer.y;
    saveFrameStrips(p.frame);
    if (programEnded()) return;

    showFileName(p.frame, editor);
    if (leftover.records > 0 && !replayStrokeLog(p.frame, editor, p.device)) return;
    if (programEnded()) return;
    if (!leftover.keptName.empty())
        showStatusMessage(p.frame, ("Damage cut: " + leftover.keptName).c_str(), 40);
    else if (leftover.records > 0)
        showStatusMessage(p.frame, "Work restored", 48);
}

}  // namespace

int runPixelmoor(Device& d) {
    // On the heap: the undo history's screen copy is too large for the browser's stack.
    const auto program = std::make_unique<ProgramContext>(d);
    return runPixelmoor(*program);
}

int runPixelmoor(ProgramContext& p) {
    installDevice(p.device);
    forgetProgramEnd();
    installStopSignals();
    // Xlib ends the process from inside a call when the display goes away: the
    // log's buffered records are handed to its file on the way out.
    keepWrittenFilesAtExit();
    int exitCode = 0;
    // A failure may leave the program in another folder.
    const std::string workFolder = GetDir();
    startUp(p);
    if (!programEnded()) editorLoop(p);
    if (!programEnded()) {
        if (p.editor.quitRequested && !stopRequested(p))
            exitSequence(p);
        else
            exitCode = endKeepingLog(p);
    }
    // A run-time error or a halt anywhere above, the end steps' own included.
    if (programEnded()) exitCode = endExitCode();
    // Whatever ended the program: work files keep their records, unfinished
    // replacements of user files are dropped, and the window closes.
    abandonOpenFiles();
    // Only a save that did not finish leaves a compacted copy; a copy refused
    // the folder leaves the running one's alone (the next start removes any left).
    if (p.runLock.fd >= 0) ::unlink((workFolder + "/" + compactedLogName).c_str());
    releaseSpriteBuffer(p.sprite);
    releaseFrameStrips(p.frame);
    if (graphicsReady()) CloseGraph();
    unlockRunFolder(p.runLock);
    forgetStopSignal();
    // Told by the exit code: a next run in this process starts afresh.
    forgetProgramEnd();
    return exitCode;
}

}  // namespace pixelmoor
