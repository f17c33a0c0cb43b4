// Glyph shapes from a TrueType or OpenType font, rasterised by FreeType into
// the 10 x 13 cell.
#pragma once

#include <string>
#include <vector>

#include "convert/font_cells.h"
#include "format/code_page.h"

// How outlines are fitted to the pixel grid: not at all; vertically only;
// the font's own instructions; FreeType's auto-hinter on both axes (crisp
// stems); or fully, in black and white.
enum class Hinting { NONE, LIGHT, NORMAL, AUTO, MONO };

// The ranges of the numbers that shape a face, wherever they are written
// (the command line, the manifest's options): pixel sizes, the baseline's
// cell row, and the pixels added to every advance.
inline constexpr int FONT_SIZE_MIN = 1, FONT_SIZE_MAX = 200;
inline constexpr int FONT_BASELINE_MIN = 0, FONT_BASELINE_MAX = GLYPH_HEIGHT;
inline constexpr int FONT_SPACING_MIN = -5, FONT_SPACING_MAX = 20;

struct FontRenderOptions {
  CodePage codePage = CodePage::CP437;
  // Pixel size (em height); 0 picks the largest at which capitals and
  // descenders fit the cell with a row to spare between lines.
  int size = 0;
  // Horizontal pixel size; 0 is the same as `size`. Smaller narrows the face.
  int width = 0;
  // Cell row on which the baseline lies (the row below the capitals); -1
  // centres capitals and descenders in the cell.
  int baseline = -1;
  bool bold = false;   // embolden the outlines (a Bold face needs no option)
  int spacing = 0;     // pixels added to every advance
  Hinting hinting = Hinting::AUTO;
};

struct RenderedFont {
  FontShapes shapes;
  int size = 0;      // the pixel size used
  int baseline = 0;  // the baseline row used
  bool monospaced = false;
  std::vector<char32_t> missing;  // characters of the code page the font lacks
  std::vector<char32_t> squeezed; // characters narrowed or shortened to fit the cell
};

// Throws CToolError naming `path` when FreeType cannot use the file.
RenderedFont RenderFreeTypeFont(const std::string& path, const FontRenderOptions& options);
