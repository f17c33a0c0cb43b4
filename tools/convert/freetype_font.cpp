#include "convert/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <memory>

#include "convert/box_glyphs.h"
#include "convert/convert_error.h"
#include "files/safe_read.h"
#include "lib/number.h"

namespace {

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// One rasterised glyph: coverage rows with the bitmap's offset from the pen
// (left) and from the baseline (top, upwards), and the advance in 26.6.
struct Raster {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> coverage;  // width * rows
  FT_Pos advance = 0;
  // Ink columns and rows actually covered, relative to the bitmap.
  int inkLeft = 0, inkRight = 0, inkTop = 0, inkBottom = 0;  // right/bottom exclusive
  bool HasInk() const { return inkRight > inkLeft; }
};

class CRasteriser {
 public:
  CRasteriser(const std::string& path, const FontRenderOptions& options)
      : path(path), options(options) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw FileError(path, "FreeType cannot be started");
    library.reset(lib);
    // FreeType reads the face from memory, so that a file that cannot be read
    // is reported as such; the bytes live as long as the face.
    bytes = ReadFileBytes(path);
    FT_Face f = nullptr;
    if (FT_New_Memory_Face(library.get(), bytes.data(), FT_Long(bytes.size()), 0, &f) != 0) {
      throw FileError(path, "not a font that FreeType can read");
    }
    face.reset(f);
    if (!FT_IS_SCALABLE(face.get())) throw FileError(path, "not a scalable (outline) font");
    FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);
  }

  FT_Face Face() const { return face.get(); }

  // Renders glyph `index` at `width` x `height` pixels per em; false when
  // FreeType refuses it.
  bool Render(FT_UInt index, int width, int height, Raster& out) {
    if (FT_Set_Pixel_Sizes(face.get(), FT_UInt(width), FT_UInt(height)) != 0) return false;
    FT_Int32 flags = FT_LOAD_DEFAULT;
    FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
    switch (options.hinting) {
      case Hinting::NONE: flags |= FT_LOAD_NO_HINTING; break;
      case Hinting::LIGHT: flags |= FT_LOAD_TARGET_LIGHT; mode = FT_RENDER_MODE_LIGHT; break;
      case Hinting::NORMAL: flags |= FT_LOAD_TARGET_NORMAL; break;
      case Hinting::AUTO: flags |= FT_LOAD_TARGET_NORMAL | FT_LOAD_FORCE_AUTOHINT; break;
      case Hinting::MONO: flags |= FT_LOAD_TARGET_MONO; mode = FT_RENDER_MODE_MONO; break;
    }
    if (FT_Load_Glyph(face.get(), index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    out.advance = slot->advance.x;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && options.bold) {
      // Thicken the vertical strokes by about a twelfth of the size; the
      // advance grows by as much.
      const FT_Pos strength = std::max<FT_Pos>(32, FT_Pos(width) * 64 / 12);
      FT_Outline_EmboldenXY(&slot->outline, strength, 0);
      out.advance += strength;
    }
    if (FT_Render_Glyph(slot, mode) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = int(bitmap.width);
    out.rows = int(bitmap.rows);
    out.coverage.assign(size_t(out.width) * out.rows, 0);
    const int pitch = bitmap.pitch;
    for (int y = 0; y < out.rows; ++y) {
      const uint8_t* row = pitch >= 0 ? bitmap.buffer + size_t(y) * pitch
                                      : bitmap.buffer + size_t(out.rows - 1 - y) * -pitch;
      for (int x = 0; x < out.width; ++x) {
        uint8_t a = 0;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          a = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
          a = uint8_t(bitmap.num_grays == 256 ? row[x] : row[x] * 255 / (bitmap.num_grays - 1));
        }
        out.coverage[size_t(y) * out.width + x] = a;
      }
    }
    out.inkLeft = out.width;
    out.inkRight = 0;
    out.inkTop = out.rows;
    out.inkBottom = 0;
    for (int y = 0; y < out.rows; ++y) {
      for (int x = 0; x < out.width; ++x) {
        if (out.coverage[size_t(y) * out.width + x] == 0) continue;
        out.inkLeft = std::min(out.inkLeft, x);
        out.inkRight = std::max(out.inkRight, x + 1);
        out.inkTop = std::min(out.inkTop, y);
        out.inkBottom = std::max(out.inkBottom, y + 1);
      }
    }
    return true;
  }

  // Rows above the baseline that `ch` inks at the given size (its ascent), or
  // below it (its descent).
  int Ascent(char32_t ch, int width, int height) {
    Raster r;
    FT_UInt index = FT_Get_Char_Index(face.get(), ch);
    if (index == 0 || !Render(index, width, height, r) || !r.HasInk()) return 0;
    return r.top - r.inkTop;
  }
  int Descent(char32_t ch, int width, int height) {
    Raster r;
    FT_UInt index = FT_Get_Char_Index(face.get(), ch);
    if (index == 0 || !Render(index, width, height, r) || !r.HasInk()) return 0;
    return std::max(0, r.inkBottom - r.top);
  }

 private:
  std::string path;
  FontRenderOptions options;
  std::vector<uint8_t> bytes;
  LibraryPtr library;
  FacePtr face;
};

int CapHeight(CRasteriser& raster, int width, int size) {
  int h = 0;
  for (char32_t ch : {U'H', U'E', U'T'}) h = std::max(h, raster.Ascent(ch, width, size));
  return h;
}

int DescentDepth(CRasteriser& raster, int width, int size) {
  int d = 0;
  for (char32_t ch : {U'g', U'j', U'p', U'q', U'y'}) d = std::max(d, raster.Descent(ch, width, size));
  return d;
}

// Size: the given one, or the largest whose capitals and descenders leave a
// row of the cell free, so that lines 13 rows apart do not touch.
int FittingSize(CRasteriser& raster, const FontRenderOptions& options) {
  int size = options.size;
  if (size == 0) {
    for (size = 24; size > 6; --size) {
      const int w = options.width > 0 ? options.width * size / 12 : size;
      if (CapHeight(raster, w, size) + DescentDepth(raster, w, size) <= GLYPH_HEIGHT - 1) break;
    }
  }
  return size;
}

// The cell row of the baseline: the given one, or the one that centres
// capitals and descenders in the cell.
int CellBaseline(CRasteriser& raster, const FontRenderOptions& options, int width, int size) {
  const int capHeight = CapHeight(raster, width, size);
  const int descent = DescentDepth(raster, width, size);
  int baseline = options.baseline;
  if (baseline < 0) {
    const int spare = GLYPH_HEIGHT - capHeight - descent;
    baseline = spare >= 0 ? (spare + 1) / 2 + capHeight : capHeight;
    baseline = std::min(baseline, GLYPH_HEIGHT);
  }
  return baseline;
}

// A monospaced face keeps one advance for all: that of its space (0 when
// the face has none).
int SpaceAdvance(CRasteriser& raster, int width, int size, int spacing) {
  Raster space;
  FT_UInt index = FT_Get_Char_Index(raster.Face(), U' ');
  if (index != 0 && raster.Render(index, width, size, space)) return int((space.advance + 32) >> 6) + spacing;
  return 0;
}

// Renders glyph `index`, narrowed or shortened until its ink fits the cell
// (wide letters such as W, accented capitals), down to half size; past that
// it is cut. `squeezed` tells whether it had to be.
Raster RenderFitting(CRasteriser& raster, FT_UInt index, int width, int size, int baseline, int maxInk,
                     bool& squeezed) {
  Raster r;
  int w = width, h = size;
  squeezed = false;
  for (;;) {
    if (!raster.Render(index, w, h, r)) break;
    if (!r.HasInk()) break;
    const bool wide = r.inkRight - r.inkLeft > maxInk;
    const bool tall = r.top - r.inkTop > baseline || r.inkBottom - r.top > GLYPH_HEIGHT - baseline;
    if (!wide && !tall) break;
    const bool canNarrow = wide && w > width / 2;
    const bool canShorten = tall && h > size / 2;
    if (!canNarrow && !canShorten) break;
    if (canNarrow) --w;
    if (canShorten) --h;
    squeezed = true;
  }
  return r;
}

// Copies the raster's ink into the cell and gives the advance, starting
// from the face's `advance`.
int PlaceInk(const Raster& r, int baseline, int maxInk, int advance, GlyphShape& shape) {
  // Ink columns relative to the pen, then shifted to lie in the cell:
  // nothing left of column 0, nothing past the widest it may reach.
  const int inkLeft = r.left + r.inkLeft;
  const int inkRight = r.left + r.inkRight;
  int shift = 0;
  if (inkRight + shift > maxInk) shift = maxInk - inkRight;
  if (inkLeft + shift < 0) shift = -inkLeft;
  for (int y = r.inkTop; y < r.inkBottom; ++y) {
    const int cy = baseline - r.top + y;
    if (cy < 0 || cy >= GLYPH_HEIGHT) continue;
    for (int x = r.inkLeft; x < r.inkRight; ++x) {
      const int cx = r.left + x + shift;
      if (cx < 0 || cx >= GLYPH_WIDTH) continue;
      shape.At(cx, cy) = r.coverage[size_t(y) * r.width + x];
    }
  }
  // A glyph moved left keeps the space the design gives on its right.
  // The next cell covers everything past the advance, so the advance
  // takes in all the ink.
  if (shift < 0) advance += shift;
  return std::max(advance, std::min(inkRight + shift, GLYPH_WIDTH));
}

}  // namespace

RenderedFont RenderFreeTypeFont(const std::string& path, const FontRenderOptions& options) {
  // 0 and -1 stand for "chosen to fit".
  auto check = [&](const char* what, int value, int low, int high, int chosen) {
    if (value != chosen && (value < low || value > high)) {
      throw FileError(path, NumberProblem(what, std::to_string(value), low, high));
    }
  };
  check("size", options.size, FONT_SIZE_MIN, FONT_SIZE_MAX, 0);
  check("width", options.width, FONT_SIZE_MIN, FONT_SIZE_MAX, 0);
  check("baseline", options.baseline, FONT_BASELINE_MIN, FONT_BASELINE_MAX, -1);
  check("spacing", options.spacing, FONT_SPACING_MIN, FONT_SPACING_MAX, 0);

  CRasteriser raster(path, options);
  RenderedFont font;
  font.monospaced = FT_IS_FIXED_WIDTH(raster.Face());
  const int size = FittingSize(raster, options);
  const int width = options.width > 0 ? options.width : size;
  font.size = size;
  const int baseline = CellBaseline(raster, options, width, size);
  font.baseline = baseline;
  const int fixedAdvance = font.monospaced ? SpaceAdvance(raster, width, size, options.spacing) : 0;

  int spaceAdvance = 0;
  std::vector<int> missingCodes;
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = CodePageCharacter(options.codePage, uint8_t(code));
    if (ch == 0) continue;
    GlyphShape& shape = font.shapes[size_t(code)];
    // Lines and blocks fill the cell (or a monospaced face's advance), so
    // that they join; they are drawn, not taken from the face.
    const int maxInk = fixedAdvance > 0 ? std::clamp(fixedAdvance, 1, GLYPH_WIDTH) : GLYPH_WIDTH;
    if (DrawBoxGlyph(ch, maxInk, shape)) {
      shape.advance = fixedAdvance > 0 ? fixedAdvance : GLYPH_WIDTH;
      continue;
    }
    const FT_UInt index = FT_Get_Char_Index(raster.Face(), ch);
    if (index == 0) {
      font.missing.push_back(ch);
      missingCodes.push_back(code);
      continue;
    }
    bool squeezed = false;
    const Raster r = RenderFitting(raster, index, width, size, baseline, maxInk, squeezed);
    if (squeezed) font.squeezed.push_back(ch);
    int advance = int((r.advance + 32) >> 6) + options.spacing;
    if (r.HasInk()) advance = PlaceInk(r, baseline, maxInk, advance, shape);
    if (fixedAdvance > 0) advance = fixedAdvance;
    shape.advance = std::clamp(advance, 1, 255);
    if (ch == U' ') spaceAdvance = shape.advance;
  }

  // Characters the face lacks are left blank but keep the text's spacing.
  for (int code : missingCodes) font.shapes[size_t(code)].advance = std::max(1, spaceAdvance);
  return font;
}
