// Glyph shapes drawn by hand: the glyph sheet, a text format of ours
// (docs/glyph-sheet.md). Each glyph is a header line naming its character
// (or byte code) and advance, then 13 rows of up to 10 pixel characters.
#pragma once

#include <string>
#include <string_view>

#include "convert/font_cells.h"
#include "format/code_page.h"

// Parses a glyph sheet; `name` is used in messages. Codes the sheet does not
// draw stay blank with advance 0. Throws CToolError naming the line.
FontShapes ParseGlyphSheet(std::string_view text, const std::string& name, CodePage page);
