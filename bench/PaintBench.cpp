// Hot paths of the paint program: the stroke log's compaction, the raster reader
// and writer, the whole-canvas fill, the palette lookup, export of the canvas and
// of its tiles, opening a long drawing and drawing the resource images.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "CanvasFrame.hpp"
#include "Drawings.hpp"
#include "EditorState.hpp"
#include "Graphics.hpp"
#include "HeadlessDevice.hpp"
#include "Palette.hpp"
#include "Program.hpp"
#include "RasterExport.hpp"
#include "RasterFile.hpp"
#include "ResourceImages.hpp"
#include "Runtime.hpp"
#include "ScreenActions.hpp"
#include "StrokeLog.hpp"
#include "UndoHistory.hpp"

using namespace pixelmoor;

namespace {

struct BenchDir {
    std::string path;
    std::string previous;
    BenchDir() {
        char templ[] = "/tmp/pixelmoor-bench-XXXXXX";
        path = ::mkdtemp(templ);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~BenchDir() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

// A log of n lines in runs of four identical records, as a held button makes.
void writeLog(long n) {
    TextWriter w;
    createText(w, "savebuf.buf", WriteMode::InPlace);
    for (long i = 0; i < n; ++i) {
        const long step = i / 4;
        writeInt(w, 1 + step % 5);
        writeBytes(w, " 0 ", 3);
        writeInt(w, 51 + step % 449);
        writeChar(w, ' ');
        writeInt(w, 51 + (step / 449) % 349);
        writeBytes(w, " 1 15", 5);
        writeLineEnd(w);
    }
    closeText(w);
}

void BM_CompactStrokeLog(benchmark::State& state) {
    HeadlessDevice dev;
    installDevice(dev);
    BenchDir dir;
    writeLog(state.range(0));
    const auto bytes = std::filesystem::file_size("savebuf.buf");
    StrokeLog log;
    Assign(log.file, "savebuf.buf");
    Append(log.file);
    for (auto _ : state) compactStrokeLog(log);
    Close(log.file);
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_CompactStrokeLog)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_RasterWriteCanvas(benchmark::State& state) {
    BenchDir dir;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        RasterWriter w;
        createRaster(w, "canvas.PIK");
        writeHeader(w, 460, 360);
        for (int x = 0; x <= 460; ++x)
            for (int y = 0; y <= 360; ++y) writeRecord(w, x, y, (x ^ y) & 255);
        closeRaster(w);
        bytes += std::int64_t(std::filesystem::file_size("canvas.PIK"));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RasterWriteCanvas)->Unit(benchmark::kMillisecond);

void BM_RasterReadCanvas(benchmark::State& state) {
    BenchDir dir;
    {
        RasterWriter w;
        createRaster(w, "canvas.PIK");
        writeHeader(w, 460, 360);
        for (int x = 0; x <= 460; ++x)
            for (int y = 0; y <= 360; ++y) writeRecord(w, x, y, (x ^ y) & 255);
        closeRaster(w);
    }
    const auto size = std::filesystem::file_size("canvas.PIK");
    for (auto _ : state) {
        RasterReader r;
        openRaster(r, "canvas.PIK", kPaintDialect);
        (void)skipHeader(r);
        long sum = 0;
        RasterRecord rec;
        while (!atEnd(r) && !failed(readRecord(r, rec))) sum += rec.index;
        closeRaster(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(size) * state.iterations());
}
BENCHMARK(BM_RasterReadCanvas)->Unit(benchmark::kMillisecond);

void BM_FloodFillCanvas(benchmark::State& state) {
    HeadlessDevice dev;
    installDevice(dev);
    InitGraph(0, 2, "");
    SetColor(26);
    SetFillStyle(kSolidFill, 29);
    Bar3D(45, 45, 505, 405, 0, true);
    int colour = 1;
    for (auto _ : state) {
        // The canvas inside its outline, as the fill tool floods it.
        SetFillStyle(kSolidFill, colour);
        FloodFill(300, 300, 26);
        colour = colour % 25 + 1;
    }
    CloseGraph();
}
BENCHMARK(BM_FloodFillCanvas)->Unit(benchmark::kMillisecond);

void BM_IndexOfColor(benchmark::State& state) {
    std::uint32_t key = 12345;
    long found = 0;
    for (auto _ : state) {
        key = key * 1664525u + 1013904223u;
        found += indexOfColorKey(key & 0xFFFFFF) >= 0;
        found += indexOfColorKey(0x8000FF);
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_IndexOfColor);

// A run folder as the program has it: bin/ (the working directory, with the
// resource images), images/ and extimgs/ beside it; the graphics open on the
// headless device, the side panel drawn and a varied picture on the canvas.
struct RunFolder {
    HeadlessDevice dev;
    std::string root;
    std::string previous;
    bool artwork = false;
    EditorState editor;
    FrameImages frame;
    RunFolder() {
        char templ[] = "/tmp/pixelmoor-bench-XXXXXX";
        root = ::mkdtemp(templ);
        for (const char* sub : {"bin", "images", "extimgs"}) std::filesystem::create_directory(root + "/" + sub);
#ifdef PIXELMOOR_ARTWORK_DIR
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(PIXELMOOR_ARTWORK_DIR, ec))
            if (e.path().extension() == ".PIK") {
                std::filesystem::copy_file(e.path(), root + "/bin/" + e.path().filename().string(), ec);
                artwork = !ec;
            }
#endif
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root + "/bin");
        installDevice(dev);
        InitGraph(0, 2, "");
        SetColor(26);
        SetFillStyle(kSolidFill, 29);
        Bar3D(45, 45, 505, 405, 0, true);
        for (int y = 46; y < 405; ++y)
            for (int x = 46; x < 505; ++x) PutPixel(x, y, 1 + (x / 7 + 3 * (y / 5)) % 254);
        saveFrameStrips(frame);
    }
    ~RunFolder() {
        releaseFrameStrips(frame);
        CloseGraph();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
};

// The whole canvas inside its frame, 461 x 361 records, through the export code.
void BM_ExportCanvas(benchmark::State& state) {
    RunFolder run;
    run.editor.fileName = "canvas.pik";
    run.editor.regionX1 = 45;
    run.editor.regionY1 = 45;
    run.editor.regionX2 = 505;
    run.editor.regionY2 = 405;
    for (auto _ : state) exportRegion(run.editor);
    const auto bytes = std::filesystem::file_size(run.root + "/extimgs/canvas.pik");
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_ExportCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();

// The canvas cut into the smallest tiles: 22 rows of 28, 616 files.
void BM_ExportTiles(benchmark::State& state) {
    RunFolder run;
    run.editor.tileMode = true;
    run.editor.tileSize = 16;
    for (auto _ : state) exportTiles(run.editor, run.frame);
    // Files per second.
    const auto files = std::distance(std::filesystem::directory_iterator(run.root + "/extimgs"), std::filesystem::directory_iterator());
    state.SetItemsProcessed(std::int64_t(files) * state.iterations());
}
BENCHMARK(BM_ExportTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drawing of `records` records of one tool along rows of the canvas (sizes 1
// to 5, or all of `size`), written as the program writes them.
void writeDrawing(const char* path, int records, int tool, int size) {
    TextWriter w;
    createText(w, path, WriteMode::InPlace);
    for (int i = 0; i < records; ++i) {
        const StrokeRecord r{std::int16_t(tool), std::int16_t(1 + i % 250), std::int16_t(51 + i % 449),
                             std::int16_t(51 + (i / 449) % 349), std::int16_t(size ? size : 1 + i / 97 % 5), 15};
        for (long v : {long(r.tool), long(r.paintColor), long(r.x), long(r.y), long(r.brushSize)}) {
            writeInt(w, v);
            writeChar(w, ' ');
        }
        writeInt(w, r.otherColor);
        writeLineEnd(w);
    }
    closeText(w);
}

// Opening the drawing: replayed over the canvas and appended to the stroke log as Open does.
void openDrawingTimed(benchmark::State& state, RunFolder& run, int records) {
    StrokeLog log;
    openStrokeLog(log);
    run.editor.fileName = "long.pik";
    for (auto _ : state) {
        openDrawing(log, run.frame, run.editor, run.dev);
        state.PauseTiming();
        clearStrokeLog(log);
        state.ResumeTiming();
    }
    removeStrokeLog(log);
    state.SetItemsProcessed(std::int64_t(records) * state.iterations());
}

// A drawing of 100,000 pen records (sizes 1 to 5 along rows of the canvas).
void BM_OpenDrawing(benchmark::State& state) {
    RunFolder run;
    constexpr int kRecords = 100'000;
    writeDrawing("../images/long.pik", kRecords, 1, 0);
    openDrawingTimed(state, run, kRecords);
}
BENCHMARK(BM_OpenDrawing)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drawing of 1,000,000 records: pen (tool 1, sizes 1 to 5) and round brush
// (tool 5) of size 25.
void BM_OpenMillionRecords(benchmark::State& state) {
    RunFolder run;
    constexpr int kRecords = 1'000'000;
    writeDrawing("../images/long.pik", kRecords, int(state.range(0)), int(state.range(1)));
    openDrawingTimed(state, run, kRecords);
}
BENCHMARK(BM_OpenMillionRecords)->ArgNames({"tool", "size"})->Args({1, 0})->Args({5, 25})->Unit(benchmark::kMillisecond)->UseRealTime();

// The stroke log of a drawing of `records` pen records, as painting writes it.
void fillStrokeLog(StrokeLog& log, UndoHistory& undo, int records) {
    openStrokeLog(log);
    for (int i = 0; i < records; ++i)
        appendStroke(log, StrokeRecord{1, std::int16_t(1 + i % 250), std::int16_t(51 + i % 449), std::int16_t(51 + (i / 449) % 349), 1, 15});
    flushStrokeLog(log);
    resetUndoHistory(undo);
}

// One step that fills the whole canvas and logs a record, as a fill press does.
void fillCanvasStep(StrokeLog& log, UndoHistory& undo, const EditorState& editor, int colour) {
    beginStep(undo, log, editor, StepKind::Paint);
    SetFillStyle(kSolidFill, colour);
    FloodFill(200, 200, 26);  // up to the canvas's outline
    appendStroke(log, StrokeRecord{3, std::int16_t(colour), 200, 200, 1, 26});
    endStep(undo, log);
}

// Undo (or redo) of a whole-canvas fill after a log of range(0) records: the
// time does not grow with the drawing.
void undoOrRedoFill(benchmark::State& state, bool timeRedo) {
    RunFolder run;
    StrokeLog log;
    const auto undo = std::make_unique<UndoHistory>();
    fillStrokeLog(log, *undo, int(state.range(0)));
    fillCanvasStep(log, *undo, run.editor, 40);
    for (auto _ : state) {
        if (timeRedo) state.PauseTiming();
        undoStep(*undo, log, run.editor);
        if (timeRedo) state.ResumeTiming(); else state.PauseTiming();
        redoStep(*undo, log, run.editor);
        if (!timeRedo) state.ResumeTiming();
    }
    removeStrokeLog(log);
}
void BM_UndoFillCanvas(benchmark::State& state) { undoOrRedoFill(state, false); }
void BM_RedoFillCanvas(benchmark::State& state) { undoOrRedoFill(state, true); }
BENCHMARK(BM_UndoFillCanvas)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RedoFillCanvas)->Arg(0)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo of New after a drawing of range(0) records: the emptied log is written back.
void BM_UndoNew(benchmark::State& state) {
    RunFolder run;
    StrokeLog log;
    const auto undo = std::make_unique<UndoHistory>();
    fillStrokeLog(log, *undo, int(state.range(0)));
    beginStep(*undo, log, run.editor, StepKind::New);
    ClearDevice();
    clearStrokeLog(log);
    endStep(*undo, log);
    for (auto _ : state) {
        undoStep(*undo, log, run.editor);
        state.PauseTiming();
        redoStep(*undo, log, run.editor);
        state.ResumeTiming();
    }
    removeStrokeLog(log);
}
BENCHMARK(BM_UndoNew)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a hundred whole-canvas fills keep for undo, as the label (a label, not
// counters: the CSV report needs the same counters in every row); the time is
// that of the fills.
void BM_UndoMemoryHundredFills(benchmark::State& state) {
    RunFolder run;
    std::size_t steps = 0, bytes = 0;
    StrokeLog log;
    const auto undo = std::make_unique<UndoHistory>();
    for (auto _ : state) {
        fillStrokeLog(log, *undo, 0);
        for (int i = 0; i < 100; ++i) fillCanvasStep(log, *undo, run.editor, 40 + i % 2);
        steps = undoSteps(*undo);
        bytes = undoMemory(*undo);
    }
    removeStrokeLog(log);
    char label[64];
    std::snprintf(label, sizeof label, "%.1f MiB in %zu steps", double(bytes) / double(1 << 20), steps);
    state.SetLabel(label);
}
BENCHMARK(BM_UndoMemoryHundredFills)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drawing of 10,000 whole-canvas fills, two colours in turn, bounded by colour 15.
void BM_OpenFills(benchmark::State& state) {
    RunFolder run;
    constexpr int kRecords = 10'000;
    TextWriter w;
    createText(w, "../images/long.pik", WriteMode::InPlace);
    for (int i = 0; i < kRecords; ++i) {
        writeBytes(w, i % 2 ? "3 5 300 300 1 15" : "3 6 300 300 1 15", 16);
        writeLineEnd(w);
    }
    closeText(w);
    openDrawingTimed(state, run, kRecords);
}
BENCHMARK(BM_OpenFills)->Unit(benchmark::kMillisecond)->UseRealTime();

// What painting pays for a log on disk: one record and the synced flush that
// ends a press (or a second of held painting).
void BM_LogFlush(benchmark::State& state) {
    RunFolder run;
    StrokeLog log;
    openStrokeLog(log);
    const StrokeRecord r{1, 0, 200, 200, 1, 15};
    for (auto _ : state) {
        appendStroke(log, r);
        flushStrokeLog(log);
    }
    removeStrokeLog(log);
}
BENCHMARK(BM_LogFlush)->Unit(benchmark::kMillisecond)->UseRealTime();

// Save of a log of 1,000,000 lines: compaction, then the drawing written, synced
// and put in place.
void BM_SaveMillionRecords(benchmark::State& state) {
    RunFolder run;
    writeLog(1'000'000);
    StrokeLog log;
    openStrokeLog(log);
    for (auto _ : state) {
        compactStrokeLog(log);
        saveDrawing("big.pik");
    }
    removeStrokeLog(log);
}
BENCHMARK(BM_SaveMillionRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every resource image once at the places the program draws them.
void BM_DrawResourceImages(benchmark::State& state) {
    RunFolder run;
    if (!run.artwork) {
        state.SkipWithError("no resource images in the build's run folder");
        return;
    }
    for (auto _ : state)
        for (const layout::ArtPlacement& a : layout::kArtwork) drawRasterFile(a.file, a.left, a.top, a.transparent);
}
BENCHMARK(BM_DrawResourceImages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The images as start-up draws them: the logo screen (logo, one picture, the
// button, thirty border pieces), then the editor's menus and panels.
void BM_StartUpImages(benchmark::State& state) {
    RunFolder run;
    if (!run.artwork) {
        state.SkipWithError("no resource images in the build's run folder");
        return;
    }
    for (auto _ : state) {
        for (const layout::ArtAt& a : layout::logoScreenArt(0)) drawRasterFile(a.art->file, a.left, a.top, a.art->transparent);
        for (layout::Art a : layout::kEditorArt) {
            const layout::ArtPlacement& at = layout::art(a);
            drawRasterFile(at.file, at.left, at.top, at.transparent);
        }
    }
}
BENCHMARK(BM_StartUpImages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
