// The six pointer glyphs, as offsets from the glyph's origin. Later steps paint
// over earlier ones; every drawer leaves the drawing colour at 100.
#include <initializer_list>

#include "Graphics.hpp"
#include "PointerSprite.hpp"
#include "ToolTable.hpp"

namespace pixelmoor {

namespace {

struct Pt {
    int x, y;
};
struct Seg {
    Pt a, b;
};

// Takes the drawing colour in force, so each group needs its SetColor first.
void pixels(int ox, int oy, std::initializer_list<Pt> pts) {
    const int c = GetColor();
    for (const Pt& p : pts) PutPixel(ox + p.x, oy + p.y, c);
}

void lines(int ox, int oy, std::initializer_list<Seg> segs) {
    for (const Seg& s : segs) Line(ox + s.a.x, oy + s.a.y, ox + s.b.x, oy + s.b.y);
}

}  // namespace

// Reaches 18 across and 20 down from the origin; the colours are fixed, so the snapshot is not
// used.
void drawHandGlyph(int ox, int oy, const GlyphSnapshot&) {
    SetColor(8);
    pixels(ox, oy, {{0, 7}, {1, 7}, {1, 9}, {0, 8}, {1, 10}, {2, 11}, {2, 12}, {3, 13}, {3, 14}, {4, 15}, {4, 16}, {5, 17},
                    {6, 18}, {7, 19}, {7, 20}, {9, 8}, {12, 8}, {15, 9}, {16, 6}, {17, 6}, {13, 4}, {14, 4}, {10, 3}, {11, 3}});
    lines(ox, oy, {{{6, 2}, {6, 9}}});
    SetColor(0);
    lines(ox, oy, {{{2, 7}, {5, 10}}});
    pixels(ox, oy, {{6, 10}, {6, 1}, {7, 0}, {8, 0}});
    lines(ox, oy, {{{9, 1}, {9, 7}}, {{12, 4}, {12, 7}}, {{15, 5}, {15, 8}}, {{18, 7}, {18, 13}}, {{17, 14}, {17, 16}},
                   {{16, 17}, {16, 18}}, {{15, 19}, {15, 20}}});
    // Colour 7 runs just inside the colour 0 edge: the vertical lines sit one column to its left,
    // as x 8 beside x 9, and the diagonal one row below.
    SetColor(7);
    pixels(ox, oy, {{6, 11}});
    lines(ox, oy, {{{8, 1}, {8, 7}}, {{11, 4}, {11, 7}}, {{14, 5}, {14, 8}}, {{17, 7}, {17, 13}}, {{16, 14}, {16, 16}},
                   {{15, 17}, {15, 18}}, {{14, 19}, {14, 20}}, {{2, 8}, {5, 11}}});
    // Must follow colour 7: both cover (14, 20), and that pixel is to end as 148.
    SetColor(148);
    lines(ox, oy, {{{8, 20}, {14, 20}}});
    SetColor(30);
    // Bar paints with the fill style, the lines and pixels with the drawing colour, so both are
    // set.
    SetFillStyle(kSolidFill, 30);
    Bar(ox + 8, oy + 9, ox + 13, oy + 19);
    pixels(ox, oy, {{1, 8}, {8, 8}, {11, 8}});
    lines(ox, oy, {{{2, 9}, {2, 10}}, {{3, 10}, {3, 12}}, {{4, 11}, {4, 14}}, {{5, 12}, {5, 16}}, {{6, 12}, {6, 17}},
                   {{7, 1}, {7, 18}}, {{10, 4}, {10, 8}}, {{13, 5}, {13, 8}}, {{14, 9}, {14, 18}}, {{15, 10}, {15, 16}},
                   {{16, 7}, {16, 13}}});
    SetColor(100);
}

void drawPenGlyph(int ox, int oy, const GlyphSnapshot& glyph) {
    const int s = glyph.size;
    SetColor(glyph.color);
    const ToolInfo* tool = toolOf(glyph.tool);
    // A tool without an entry gets no outline, the same as PenOutline::None.
    const PenOutline outline = tool ? tool->penOutline : PenOutline::None;
    if (outline == PenOutline::Square) {
        Rectangle(ox, oy, ox + s, oy + s);
    } else if (outline == PenOutline::Disc) {
        // Size 10 gives centre (5, 6) and radius 5. For 25 the general formula would give the same
        // centre, (12, 13), but radius 12 instead of 11; for 1 it would give radius 0, hence the
        // fixed circle of radius 1.
        if (s == 25)
            Circle(ox + 12, oy + 13, 11);
        else if (s > 1)
            Circle(ox + s / 2, oy + s / 2 + 1, s / 2);
        else
            Circle(ox + 1, oy + 1, 1);
    }
    SetColor(100);
}

void drawEraserGlyph(int ox, int oy, const GlyphSnapshot& glyph) {
    const int s = glyph.size;
    SetColor(glyph.color + 1);  // 256 for colour 255: shows as index 0
    Rectangle(ox, oy, ox + s, oy + s);
    // The font is shared drawing state, so the default is set again once the letter is out.
    SetTextStyle(kSmallFont, kHorizontal, 4);
    OutTextXY(ox + 2, oy + 2, "E");
    SetTextStyle(kDefaultFont, kHorizontal, 1);
    SetColor(100);
}

void drawSprayGlyph(int ox, int oy, const GlyphSnapshot& glyph) {
    SetColor(glyph.color);
    lines(ox, oy, {{{2, 0}, {0, 2}}, {{0, 4}, {4, 0}}, {{0, 6}, {5, 1}}, {{0, 8}, {3, 5}}, {{0, 10}, {2, 8}},
                   {{0, 12}, {1, 11}}, {{6, 1}, {7, 1}}});
    pixels(ox, oy, {{7, 0}});
    SetColor(0);
    lines(ox, oy, {{{6, 2}, {6, 4}}, {{8, 1}, {10, 1}}, {{6, 5}, {11, 10}}, {{7, 5}, {12, 10}}, {{8, 5}, {12, 9}},
                   {{9, 3}, {10, 3}}, {{10, 2}, {11, 2}}, {{13, 4}, {15, 6}}, {{9, 4}, {13, 8}}, {{13, 9}, {15, 7}}});
    pixels(ox, oy, {{7, 2}, {8, 4}});
    // Fills between the colour 0 lines: the diagonal from (9, 5) to (12, 8) runs between those
    // from (8, 5) and (9, 4).
    SetColor(glyph.color);
    lines(ox, oy, {{{9, 5}, {12, 8}}, {{11, 3}, {11, 5}}, {{12, 3}, {12, 6}}, {{13, 5}, {13, 7}}, {{14, 6}, {14, 7}}});
    pixels(ox, oy, {{10, 4}});
    SetColor(100);
}

void drawFillGlyph(int ox, int oy, const GlyphSnapshot& glyph) {
    SetColor(glyph.color);
    lines(ox, oy, {{{0, 4}, {0, 10}}, {{1, 3}, {1, 12}}, {{2, 7}, {2, 13}}, {{2, 2}, {2, 4}}, {{3, 2}, {3, 3}}});
    pixels(ox, oy, {{4, 2}});
    SetColor(0);
    // Five of the diagonals, where x + y runs from 15 to 19, touch and form a solid band; the
    // glyph's colour then fills in on both sides of it, at sums up to 14 and at 20 and 21.
    lines(ox, oy, {{{3, 5}, {8, 0}}, {{9, 0}, {9, 1}}, {{10, 2}, {11, 2}}, {{3, 6}, {4, 6}}, {{5, 7}, {5, 8}},
                   {{6, 9}, {12, 3}}, {{7, 9}, {12, 4}}, {{7, 10}, {13, 4}}, {{8, 10}, {13, 5}}, {{8, 11}, {14, 5}},
                   {{10, 12}, {15, 7}}});
    pixels(ox, oy, {{9, 12}, {15, 6}, {9, 3}, {6, 6}});
    SetColor(glyph.color);
    lines(ox, oy, {{{5, 4}, {10, 4}}, {{4, 5}, {9, 5}}, {{7, 6}, {8, 6}}, {{6, 7}, {7, 7}}, {{9, 11}, {14, 6}},
                   {{10, 11}, {14, 7}}});
    pixels(ox, oy, {{5, 6}, {6, 8}});
    SetColor(100);
}

void drawPointerGlyph(int ox, int oy, const GlyphSnapshot&) {
    SetColor(56);
    // The arms cross at (5, 5), so the glyph's centre lies that far from its origin.
    lines(ox, oy, {{{0, 5}, {10, 5}}, {{5, 0}, {5, 10}}});
    SetColor(100);
}

}  // namespace pixelmoor
