/*
 * Chooses a drawing rule by tool code, hands it the pointer position, brush size and colours, then
 * repairs the canvas frame and logs the step.
 */
#include "Painting.hpp"

#include "CanvasFrame.hpp"
#include "DrawingRules.hpp"
#include "EditorState.hpp"
#include "StrokeLog.hpp"

void paintAtPointer() {
    const int x = pointer.x, y = pointer.y, s = editor.brushSize;
    const int p = editor.primaryColor, q = editor.secondaryColor;
    const bool left = pointer.leftButton != 0, right = pointer.rightButton != 0;
    switch (editor.tool) {
        // With both buttons held the right one wins here, while the round brush below prefers the
        // left.
        case 1: squareBrush(x, y, s, right ? q : p); break;
        case 2:
            if (left && right)
                sprayBurst(x, y, s, {p, q});
            else
                sprayBurst(x, y, s, {left ? p : q});
            break;
        case 3:
            boundaryFill(x, y, p, q);
            // Latched so that one press floods once, not in every pass the button is held.
            editor.pressLatch = true;
            break;
        // Erasing paints index 29, the colour drawSidePanel gives the canvas.
        case 4: squareBrush(x, y, s, 29); break;
        case 5: roundBrush(x, y, s, left ? p : q); break;
        default: break;
    }
    redrawCanvasFrame(false);
    logStrokes();
}

void logStrokes() {
    const std::int16_t x = pointer.x, y = pointer.y;
    if (pointer.leftButton)
        appendStroke(StrokeRecord{editor.tool, editor.primaryColor, x, y, editor.brushSize, editor.secondaryColor});
    if (pointer.rightButton)
        appendStroke(StrokeRecord{editor.tool, editor.secondaryColor, x, y, editor.brushSize, editor.primaryColor});
}
