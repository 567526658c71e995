/*
 * Paints with the current tool at the pointer and then records the same step in the stroke log.
 * Both halves read the same pointer and editor state, so the log describes what was just drawn.
 */
#include "Painting.hpp"

#include "CanvasFrame.hpp"
#include "ToolTable.hpp"
#include "EditorState.hpp"
#include "ProgramContext.hpp"
#include "StrokeLog.hpp"

namespace pixelmoor {

void paintAtPointer(ProgramContext& p) {
    EditorState& editor = p.editor;
    const PointerState& pointer = p.pointer;
    if (const ToolInfo* tool = toolOf(editor.tool)) {
        tool->paint(LiveStroke{pointer.x, pointer.y, editor.brushSize, editor.primaryColor, editor.secondaryColor,
                               pointer.leftButton != 0, pointer.rightButton != 0});
        if (tool->oncePerPress) editor.pressLatch = true;
    }
    redrawCanvasFrame(p.frame, editor.brushSize, pointer.x, pointer.y);
    logStrokes(p.log, editor, pointer);
}

void logStrokes(StrokeLog& log, const EditorState& editor, const PointerState& pointer) {
    const std::int16_t x = pointer.x, y = pointer.y;
    const auto code = std::int16_t(toolCode(editor.tool));  // the number the log stores
    if (pointer.leftButton)
        appendStroke(log, StrokeRecord{code, editor.primaryColor, x, y, editor.brushSize, editor.secondaryColor});
    // The right button's record has the two colours exchanged: with primary 4 and secondary 9 the
    // left button logs 4 then 9, the right one 9 then 4. With both held, both records are
    // appended.
    if (pointer.rightButton)
        appendStroke(log, StrokeRecord{code, editor.secondaryColor, x, y, editor.brushSize, editor.primaryColor});
}

}  // namespace pixelmoor
