// Glyph shapes and the .tdf/.tds pair made from them. A shape is the ink
// coverage of one 10 x 13 cell and an advance; colouring turns it into the
// ready-made 5:6:5 cell that the reader copies as it stands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "convert/colour.h"
#include "page/font.h"

// Cells for codes 32 to 255; the full set adds codes 0 to 31 after them.
inline constexpr int FONT_TEXT_GLYPHS = 224;
inline constexpr int FONT_ALL_GLYPHS = 256;

struct GlyphShape {
  // Ink coverage per pixel, 0 (none) to 255 (full), row by row.
  std::array<uint8_t, GLYPH_WIDTH * GLYPH_HEIGHT> coverage{};
  int advance = 0;  // 0..255

  uint8_t& At(int x, int y) { return coverage[size_t(y) * GLYPH_WIDTH + x]; }
  uint8_t At(int x, int y) const { return coverage[size_t(y) * GLYPH_WIDTH + x]; }
};

// The shapes of one font, indexed by byte code (not by cell).
using FontShapes = std::array<GlyphShape, 256>;

struct FontColours {
  Rgb inkTop{0, 0, 0};     // ink colour at the cell's first row...
  Rgb inkBottom{0, 0, 0};  // ...and at its last; rows between are graded
  // Cell background; none means 0, which the page image shows as the panel.
  std::optional<Rgb> background;
  // The colour the text will stand on: edge pixels are mixed towards it
  // (towards the background when there is one).
  Rgb paper{255, 255, 255};
  // Coverage below this (0..255) is background; the rest is ink.
  int threshold = 24;
};

struct FontFiles {
  std::vector<uint8_t> glyphs;  // .tdf: 260 bytes per cell, cell i = code (i + 32) mod 256
  std::vector<uint8_t> widths;  // .tds: one advance per cell
};

// The 5:6:5 cell pixels of one shape, row by row.
std::array<uint16_t, GLYPH_WIDTH * GLYPH_HEIGHT> ColourGlyph(const GlyphShape& shape,
                                                            const FontColours& colours);

// The glyph and width files for `cells` cells (224 or 256).
FontFiles BuildFontFiles(const FontShapes& shapes, const FontColours& colours, int cells);

// The cell pixel (x, y) of glyph index `index` in a glyph file, if it holds it.
std::optional<uint16_t> CellPixel(const std::vector<uint8_t>& glyphs, int index, int x, int y);

// The reader's view of the pair.
inline Font FontView(const FontFiles& files) { return Font{files.glyphs, files.widths}; }
