/*
 * Turns glyph shapes into the font's 5:6:5 cells and advance bytes, and reads single pixels back
 * out of a glyph file. BuildFontFiles walks the cell indices and maps each one to its byte code
 * with GlyphCode. It colours that code's shape with ColourGlyph, then stores the cell's pixels and
 * the advance at the cell's offset in the two files.
 */
#include "convert/font_cells.h"

#include "format/byte_writer.h"
#include "format/code_page.h"

std::array<uint16_t, GLYPH_WIDTH * GLYPH_HEIGHT> ColourGlyph(const GlyphShape& shape,
                                                            const FontColours& colours) {
  std::array<uint16_t, GLYPH_WIDTH * GLYPH_HEIGHT> cell{};
  // Partly covered pixels are mixed from this colour towards the ink: the background when there is
  // one, otherwise the paper.
  const Rgb base = colours.background.value_or(colours.paper);
  uint16_t background = 0;
  if (colours.background) {
    const Rgb b = *colours.background;
    // With no background the pixel stays 0, which the page shows as the panel.
    background = AvoidKey(Pack565(b), b.r, b.g, b.b);
  }
  for (int y = 0; y < GLYPH_HEIGHT; ++y) {
    // The ink is graded linearly by row. Row 0 takes inkTop and row GLYPH_HEIGHT - 1 takes
    // inkBottom, so with 13 rows, row 6 takes t = 6 / 12 = 0.5.
    const Rgb ink = Mix(colours.inkTop, colours.inkBottom, float(y) / (GLYPH_HEIGHT - 1));
    for (int x = 0; x < GLYPH_WIDTH; ++x) {
      const int a = shape.At(x, y);
      uint16_t pixel = background;
      // The test a > 0 keeps uncovered pixels as background even when threshold is 0 or below.
      if (a >= colours.threshold && a > 0) {
        // Coverage moves the colour from base towards ink by a / 255; for example, a = 128 gives
        // about half of each.
        const Rgb c = Mix(base, ink, a / 255.0f);
        pixel = AvoidKey(Pack565(c), c.r, c.g, c.b);
      }
      cell[size_t(y) * GLYPH_WIDTH + x] = pixel;
    }
  }
  return cell;
}

FontFiles BuildFontFiles(const FontShapes& shapes, const FontColours& colours, int cells) {
  FontFiles files;
  files.glyphs.resize(size_t(cells) * GLYPH_BYTES);
  files.widths.resize(size_t(cells));
  for (int index = 0; index < cells; ++index) {
    const GlyphShape& shape = shapes[GlyphCode(index)];
    const auto cell = ColourGlyph(shape, colours);
    const size_t at = size_t(index) * GLYPH_BYTES;
    for (size_t i = 0; i < cell.size(); ++i) StoreU16(files.glyphs, at + 2 * i, cell[i]);
    files.widths[size_t(index)] = uint8_t(shape.advance);
  }
  return files;
}

std::optional<uint16_t> CellPixel(const std::vector<uint8_t>& glyphs, int index, int x, int y) {
  uint16_t pixel = 0;
  // Returns nullopt when LoadGlyphPixel reports that the file does not hold the pixel.
  if (!LoadGlyphPixel(glyphs, index, x, y, pixel)) return std::nullopt;
  return pixel;
}
