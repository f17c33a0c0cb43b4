// Picture rows into window pixels: the straight path (whole rows, whole
// scales, column maps) gives exactly what the pixel-by-pixel path through the
// window's colour mapping gives, on every hi-colour value and the window
// layouts desktops use.
#include "hosts/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The window layouts: channel shifts, bits always set, bytes a pixel. The
// last two are not byte-aligned or not 8-bit, so they leave the vector path.
struct Layout {
  const char* name;
  int bytes;
  bool eightBit;
  int rs, gs, bs;
  uint32_t alpha;
};

constexpr Layout LAYOUTS[] = {
    {"XRGB8888", 4, true, 16, 8, 0, 0},
    {"ARGB8888", 4, true, 16, 8, 0, 0xFF000000u},
    {"XBGR8888", 4, true, 0, 8, 16, 0},
    {"RGBX8888", 4, true, 24, 16, 8, 0},
    {"BGRA8888", 4, true, 8, 16, 24, 0xFFu},
    {"R20G10B0", 4, true, 20, 10, 0, 0},
    {"RGB565", 2, false, 11, 5, 0, 0},
};

// What the window system's own mapping (SDL_MapRGB) gives for such layouts.
uint32_t Map(const void* context, uint8_t r, uint8_t g, uint8_t b) {
  const auto* l = static_cast<const Layout*>(context);
  if (!l->eightBit) return uint32_t(r >> 3) << l->rs | uint32_t(g >> 2) << l->gs | uint32_t(b >> 3) << l->bs;
  return uint32_t(r) << l->rs | uint32_t(g) << l->gs | uint32_t(b) << l->bs | l->alpha;
}

WindowPixelFormat Format(const Layout& l) {
  WindowPixelFormat f;
  f.bytesPerPixel = l.bytes;
  f.eightBitChannels = l.eightBit;
  f.redShift = l.rs;
  f.greenShift = l.gs;
  f.blueShift = l.bs;
  f.alwaysSet = l.alpha;
  f.map = Map;
  f.mapContext = &l;
  return f;
}

// Every 16-bit value once, as a picture row, little-endian.
std::vector<uint8_t> AllValues() {
  std::vector<uint8_t> row(65536 * 2);
  for (unsigned v = 0; v < 65536; ++v) {
    row[2 * v] = uint8_t(v);
    row[2 * v + 1] = uint8_t(v >> 8);
  }
  return row;
}

TEST(PixelRows, GeneralPathWidensByCopyingTopBits) {
  const Layout& xrgb = LAYOUTS[0];
  CPixelRows rows;
  struct Case {
    int bits;
    uint16_t pixel;
    uint32_t shown;
  } cases[] = {
      {16, 0xFFFF, 0xFFFFFF}, {16, 0x0000, 0}, {16, 0xF800, 0xFF0000}, {16, 0x07E0, 0x00FF00},
      {16, 0x8410, 0x848284}, {15, 0x7FFF, 0xFFFFFF}, {15, 0x4210, 0x848484}, {15, 0x8000, 0},
  };
  for (const Case& c : cases) {
    rows.Prepare(Format(xrgb), c.bits);
    uint8_t from[2] = {uint8_t(c.pixel), uint8_t(c.pixel >> 8)};
    uint32_t to = 1;
    rows.ConvertGeneral(from, nullptr, 0, 1, reinterpret_cast<uint8_t*>(&to));
    EXPECT_EQ(to, c.shown) << c.bits << "-bit " << std::hex << c.pixel;
  }
}

TEST(PixelRows, StraightRowsEqualTheGeneralPathOnEveryValue) {
  const std::vector<uint8_t> row = AllValues();
  for (const Layout& l : LAYOUTS) {
    for (int bits : {15, 16}) {
      SCOPED_TRACE(testing::Message() << l.name << ", " << bits << "-bit picture");
      CPixelRows rows;
      rows.Prepare(Format(l), bits);
      EXPECT_EQ(rows.Straight(), l.eightBit);
      std::vector<uint8_t> want(65536 * size_t(l.bytes)), got(want.size(), 0xAA);
      rows.ConvertGeneral(row.data(), nullptr, 0, 65536, want.data());
      rows.Convert(row.data(), 0, 65536, got.data());
      EXPECT_EQ(got, want);
      if (l.eightBit) {
        std::vector<uint32_t> plain(65536);
        WidenHiColourRow(row.data(), 65536, bits, l.rs, l.gs, l.bs, l.alpha, plain.data());
        EXPECT_EQ(0, std::memcmp(plain.data(), want.data(), want.size()));
      }
    }
  }
}

// Short and odd spans, at odd places in the row and the window, scaled in
// whole steps and through column maps: the same pixels as the general path,
// and not a byte written outside the span.
TEST(PixelRows, SpansScalesAndMapsEqualTheGeneralPath) {
  const std::vector<uint8_t> all = AllValues();
  const std::vector<uint8_t> row(all.begin() + 2 * 1000, all.begin() + 2 * 1100);  // 100 mixed pixels
  struct Span {
    int start, n, scale;  // scale 0: through a column map that shrinks by 2/3
  } spans[] = {{0, 1, 1}, {3, 7, 1}, {5, 8, 1}, {1, 9, 1}, {0, 100, 1}, {17, 31, 1}, {0, 1, 2}, {3, 40, 2},
               {1, 199, 2}, {0, 64, 2}, {4, 51, 3}, {2, 7, 4}, {0, 66, 0}, {9, 21, 0}};
  for (const Layout& l : LAYOUTS) {
    for (int bits : {15, 16}) {
      for (const Span& s : spans) {
        SCOPED_TRACE(testing::Message() << l.name << ", " << bits << "-bit, start " << s.start << ", " << s.n
                                        << " pixels, scale " << s.scale);
        CPixelRows rows;
        rows.Prepare(Format(l), bits);
        std::vector<int> columns(size_t(s.n));
        for (int i = 0; i < s.n; ++i) {
          columns[size_t(i)] = s.scale > 0 ? (s.start + i) / s.scale : (s.start + i) * 3 / 2;
        }
        const size_t bytes = size_t(l.bytes), guard = 8;
        std::vector<uint8_t> want(size_t(s.n) * bytes), got(want.size() + 2 * guard + 1, 0xAA);
        rows.ConvertGeneral(row.data(), columns.data(), 0, s.n, want.data());
        uint8_t* at = got.data() + guard + 1;  // not 4-byte aligned
        if (s.scale == 1) {
          rows.Convert(row.data(), s.start, s.n, at);
        } else if (s.scale > 1) {
          rows.ConvertScaled(row.data(), s.start, s.scale, s.n, at);
        } else {
          rows.ConvertMapped(row.data(), columns.data(), s.n, at);
        }
        EXPECT_EQ(0, std::memcmp(at, want.data(), want.size()));
        for (size_t i = 0; i < guard + 1; ++i) EXPECT_EQ(got[i], 0xAA);
        for (size_t i = guard + 1 + want.size(); i < got.size(); ++i) EXPECT_EQ(got[i], 0xAA);
      }
    }
  }
}

}  // namespace
