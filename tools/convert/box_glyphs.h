// The line and block characters of code page 437, drawn to fill the cell so
// that they join across cells and lines (an outline font draws them for its
// own line height, not for a 10 x 13 cell).
#pragma once

#include "convert/font_cells.h"

// Draws `ch` into `shape` across the cell's first `width` columns (1..10)
// when it is one of the box-drawing, block or shade characters; false for
// any other character.
bool DrawBoxGlyph(char32_t ch, int width, GlyphShape& shape);
