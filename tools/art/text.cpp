/*
 * Lays out and rasterizes UTF-8 text with FreeType. Impl opens each face lazily from bytes it
 * keeps alive and caches the result, failures included. Layout turns a string into glyph indices
 * with 26.6 pen positions, applying kerning, tracking and whole-pixel snapping for small sizes.
 * Width reads the final pen. Render re-renders each glyph at its fractional offset and sums the
 * bitmaps into one clamped mask.
 */
#include "art/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <exception>
#include <vector>

#include "format/utf8.h"
#include "files/safe_read.h"

namespace {

const char* FileOf(Face f) {
  switch (f) {
    case Face::SANS: return "DejaVuSans.ttf";
    case Face::SANS_BOLD: return "DejaVuSans-Bold.ttf";
    case Face::SANS_OBLIQUE: return "DejaVuSans-Oblique.ttf";
    case Face::SANS_BOLD_OBLIQUE: return "DejaVuSans-BoldOblique.ttf";
    case Face::CONDENSED: return "DejaVuSansCondensed.ttf";
    case Face::CONDENSED_BOLD: return "DejaVuSansCondensed-Bold.ttf";
    case Face::MONO: return "DejaVuSansMono.ttf";
    case Face::MONO_BOLD: return "DejaVuSansMono-Bold.ttf";
    case Face::SERIF: return "DejaVuSerif.ttf";
    case Face::SERIF_BOLD: return "DejaVuSerif-Bold.ttf";
    case Face::SERIF_ITALIC: return "DejaVuSerif-Italic.ttf";
  }
  return "DejaVuSans.ttf";
}

constexpr Face ALL_FACES[] = {Face::SANS,         Face::SANS_BOLD,    Face::SANS_OBLIQUE,
                              Face::SANS_BOLD_OBLIQUE, Face::CONDENSED, Face::CONDENSED_BOLD,
                              Face::MONO,         Face::MONO_BOLD,    Face::SERIF,
                              Face::SERIF_BOLD,    Face::SERIF_ITALIC};

// Decodes UTF-8; bad bytes yield U+FFFD (the shared decoder's rule).
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) out.push_back(DecodeUtf8(s, i));
  return out;
}

struct Placed {
  FT_UInt glyph;
  FT_Pos penX;  // 26.6
};

}  // namespace

struct CTypesetter::Impl {
  std::string dir;
  FT_Library lib = nullptr;
  std::map<Face, FT_Face> faces;
  std::map<Face, std::vector<uint8_t>> fileBytes;  // what each face is read from, as long as it lives
  std::map<Face, std::string> faceErrors;          // why a face could not be opened
  std::string error;

  // FreeType reads the face from memory, read through the tools' one door
  // for files, so that a file that cannot be read says why.
  FT_Face Get(Face f) {
    auto it = faces.find(f);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    const std::string path = dir + "/" + FileOf(f);
    try {
      // The bytes are stored in the map before FreeType sees them, because a memory face reads
      // from that buffer for as long as it lives, and a std::map does not move its elements when
      // others are inserted.
      std::vector<uint8_t>& bytes = fileBytes[f] = ReadFileBytes(path);
      if (!lib || FT_New_Memory_Face(lib, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) {
        face = nullptr;
        faceErrors[f] = "cannot open " + path + ": not a font that FreeType can read";
      }
    } catch (const std::exception& x) {
      faceErrors[f] = x.what();
    }
    // A failed face is cached as null too, so later calls return at once, and faceErrors keeps the
    // reason for Ready.
    faces[f] = face;
    return face;
  }

  // Small text is set on whole pixels so that its stems stay crisp.
  static bool WholePixels(const TextStyle& s) { return s.size < 16; }

  std::vector<Placed> Layout(const TextStyle& style, std::string_view utf8, FT_Pos* width) {
    std::vector<Placed> out;
    *width = 0;
    FT_Face face = Get(style.face);
    if (!face) return out;
    // The size is set in 26.6 points at 72 dpi, so one point equals one pixel: size 12 becomes
    // 768.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(style.size * 64)), 72, 72);
    FT_Set_Transform(face, nullptr, nullptr);
    const FT_Pos track = static_cast<FT_Pos>(std::lround(style.tracking * 64));
    FT_Pos pen = 0;
    FT_UInt prev = 0;
    const auto cps = Decode(utf8);
    for (size_t i = 0; i < cps.size(); ++i) {
      const FT_UInt g = FT_Get_Char_Index(face, static_cast<FT_ULong>(cps[i]));
      if (prev && g && FT_HAS_KERNING(face)) {
        FT_Vector k{};
        // Unfitted kerning is in 26.6 units and is added to the pen before the next glyph is
        // placed.
        if (FT_Get_Kerning(face, prev, g, FT_KERNING_UNFITTED, &k) == 0) pen += k.x;
      }
      // A glyph that fails to load is dropped and does not become the kerning predecessor.
      if (FT_Load_Glyph(face, g, FT_LOAD_TARGET_LIGHT) != 0) continue;
      // Rounds the pen to the nearest whole pixel: 26.6 value 100 (1.5625 px) becomes 128 (2 px).
      if (WholePixels(style)) pen = (pen + 32) & ~static_cast<FT_Pos>(63);
      out.push_back({g, pen});
      FT_Pos adv = WholePixels(style) ? face->glyph->advance.x
                                      : static_cast<FT_Pos>(face->glyph->linearHoriAdvance >> 10);
      pen += adv;
      // Tracking goes only between characters, so a text's width includes no trailing tracking.
      if (i + 1 < cps.size()) pen += track;
      prev = g;
    }
    *width = pen;
    return out;
  }
};

CTypesetter::CTypesetter(std::string fontDir) : impl(std::make_unique<Impl>()) {
  impl->dir = fontDir.empty() ? std::string(STANDARD_FONT_DIR) : std::move(fontDir);
  // If FreeType fails to start, lib stays null; Get and Ready both check for this, and the error
  // text is kept for Ready.
  if (FT_Init_FreeType(&impl->lib) != 0) {
    impl->lib = nullptr;
    impl->error = "FreeType could not be started";
  }
}

CTypesetter::~CTypesetter() {
  for (auto& [f, face] : impl->faces)
    if (face) FT_Done_Face(face);
  if (impl->lib) FT_Done_FreeType(impl->lib);
}

bool CTypesetter::Ready(std::string* message) const {
  if (!impl->lib) {
    if (message) *message = impl->error;
    return false;
  }
  // Every face is opened now, so a missing font is reported before drawing starts rather than
  // turning into empty masks.
  for (Face f : ALL_FACES)
    if (!impl->Get(f)) {
      if (message) *message = impl->faceErrors[f];
      return false;
    }
  return true;
}

float CTypesetter::Width(const TextStyle& style, std::string_view utf8) {
  FT_Pos w = 0;
  impl->Layout(style, utf8, &w);
  return static_cast<float>(w) / 64.0f;
}

float CTypesetter::CapHeight(const TextStyle& style) {
  FT_Face face = impl->Get(style.face);
  // Without a face, or without an H glyph, the cap height is taken as 0.73 of the size.
  if (!face) return style.size * 0.73f;
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(style.size * 64)), 72, 72);
  FT_Set_Transform(face, nullptr, nullptr);
  if (FT_Load_Char(face, 'H', FT_LOAD_TARGET_LIGHT) != 0) return style.size * 0.73f;
  return static_cast<float>(face->glyph->metrics.horiBearingY) / 64.0f;
}

CMask CTypesetter::Render(const TextStyle& style, std::string_view utf8, float x, float y,
                        Align align) {
  FT_Pos width = 0;
  const auto placed = impl->Layout(style, utf8, &width);
  FT_Face face = impl->Get(style.face);
  if (!face || placed.empty()) return CMask();
  float left = x;
  // width is in 26.6 units, so dividing by 128 converts it and halves it at once: a 640-unit (10
  // px) text centred at x = 50 starts at 45.
  if (align == Align::CENTER) left = x - static_cast<float>(width) / 128.0f;
  if (align == Align::RIGHT) left = x - static_cast<float>(width) / 64.0f;
  if (Impl::WholePixels(style)) left = std::round(left);
  const float baseline = std::round(y);

  struct Bitmap {
    int x, y, w, h;
    std::vector<unsigned char> cov;
  };
  std::vector<Bitmap> bitmaps;
  // Each glyph is rendered with only its pixel fraction applied as a FreeType translation and is
  // then placed at the whole-pixel part, so it keeps its subpixel position: pos 330 splits into
  // whole 320 (5 px) and delta 10.
  const FT_Pos origin = static_cast<FT_Pos>(std::lround(left * 64));
  for (const Placed& p : placed) {
    const FT_Pos pos = origin + p.penX;
    const FT_Pos whole = pos & ~static_cast<FT_Pos>(63);
    FT_Vector delta{pos - whole, 0};
    FT_Set_Transform(face, nullptr, &delta);
    if (FT_Load_Glyph(face, p.glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) continue;
    Bitmap b;
    b.x = static_cast<int>(whole / 64) + face->glyph->bitmap_left;
    // bitmap_top is measured upward from the baseline, so it is subtracted for the
    // downward-growing canvas.
    b.y = static_cast<int>(baseline) - face->glyph->bitmap_top;
    b.w = static_cast<int>(bm.width);
    b.h = static_cast<int>(bm.rows);
    b.cov.resize(static_cast<size_t>(b.w) * b.h);
    for (int r = 0; r < b.h; ++r)
      for (int c = 0; c < b.w; ++c)
        b.cov[static_cast<size_t>(r) * b.w + c] = bm.buffer[r * bm.pitch + c];
    bitmaps.push_back(std::move(b));
  }
  // The translation is cleared so that later CapHeight and layout calls on this face are not
  // shifted.
  FT_Set_Transform(face, nullptr, nullptr);
  if (bitmaps.empty()) return CMask();
  int x0 = bitmaps[0].x, y0 = bitmaps[0].y, x1 = x0, y1 = y0;
  for (const Bitmap& b : bitmaps) {
    x0 = std::min(x0, b.x); y0 = std::min(y0, b.y);
    x1 = std::max(x1, b.x + b.w); y1 = std::max(y1, b.y + b.h);
  }
  CMask m(x0, y0, x1 - x0, y1 - y0);
  for (const Bitmap& b : bitmaps)
    for (int r = 0; r < b.h; ++r)
      for (int c = 0; c < b.w; ++c) {
        float& v = m.Ref(b.x + c, b.y + r);
        v = std::min(1.0f, v + b.cov[static_cast<size_t>(r) * b.w + c] / 255.0f);
      }
  return m;
}

void CTypesetter::Draw(CCanvas& c, const TextStyle& style, std::string_view utf8, float x, float y,
                      const Paint& paint, Align align) {
  c.Fill(Render(style, utf8, x, y, align), paint);
}
