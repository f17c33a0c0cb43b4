/*
 * Turns fixture descriptions into page files, fonts and pictures in memory. BuildPageFile copies
 * each FixturePage into the TdaPage records of lib/tda_writer and lets AssembleTda lay them out.
 * The glyph, width and picture writers emit little-endian 16-bit pixels and one-byte widths
 * directly.
 */
#include "support/page_writer.h"

#include "lib/tda_writer.h"

std::vector<uint8_t> BuildPageFile(const std::string& title, const std::vector<FixturePage>& pages,
                                   int32_t pageCount) {
  std::vector<TdaPage> records;
  for (const FixturePage& p : pages) {
    TdaPage& r = records.emplace_back();
    r.number = p.number;
    r.text = p.text;
    for (const FixturePicture& pic : p.pictures) r.pictures.push_back({pic.name, pic.x, pic.y, pic.transparency});
    for (const FixtureLink& l : p.links) r.links.push_back({l.left, l.top, l.right, l.bottom, l.page, l.name});
  }
  // A negative pageCount stands for the real number of pages. The damaged magazine passes 999999
  // to claim far more pages than it stores.
  return AssembleTda(title, pageCount < 0 ? int32_t(pages.size()) : pageCount, records);
}

uint16_t GlyphPixel(int tag, int glyph, int column, int row) {
  // For tag 1, glyph 33, row 0, column 0: 40503 + 33 * 257 = 48984, and 1 + 48984 % 65535 = 48985.
  // Taking the remainder modulo 65535 and then adding 1 keeps every pixel in 1..65535, so none is
  // 0.
  uint32_t v = uint32_t(tag) * 40503u + uint32_t(glyph) * 257u + uint32_t(row) * 16u + uint32_t(column);
  return uint16_t(1 + v % 65535u);
}

std::vector<uint8_t> BuildGlyphFile(int tag, int glyphCount) {
  std::vector<uint8_t> out;
  out.reserve(size_t(glyphCount) * 260);
  for (int g = 0; g < glyphCount; ++g) {
    // Each glyph is 13 rows of 10 pixels at 2 bytes each, which is 260 bytes and matches the
    // reserve above.
    for (int r = 0; r < 13; ++r) {
      for (int c = 0; c < 10; ++c) {
        uint16_t p = GlyphPixel(tag, g, c, r);
        out.push_back(uint8_t(p));
        out.push_back(uint8_t(p >> 8));
      }
    }
  }
  return out;
}

std::vector<uint8_t> BuildWidthFile(uint8_t advance, int glyphCount,
                                    const std::vector<std::pair<int, uint8_t>>& exceptions) {
  std::vector<uint8_t> out(size_t(glyphCount), advance);
  // at() throws std::out_of_range for an exception whose glyph lies outside glyphCount.
  for (auto [glyph, width] : exceptions) out.at(size_t(glyph)) = width;
  return out;
}

std::vector<uint8_t> BuildPicture(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels) {
  // The header is width then height, each little-endian. The pixels are not checked against width
  // x height, so callers can write short or empty bodies on purpose.
  std::vector<uint8_t> out = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
  for (uint16_t p : pixels) {
    out.push_back(uint8_t(p));
    out.push_back(uint8_t(p >> 8));
  }
  return out;
}

std::vector<uint8_t> BuildPicture(uint16_t width, uint16_t height, uint16_t fill) {
  // The width is widened to size_t before multiplying, so 65535 x 65535 does not overflow int.
  return BuildPicture(width, height, std::vector<uint16_t>(size_t(width) * height, fill));
}
