#include "support/page_writer.h"

#include <algorithm>

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

void Append32(std::vector<uint8_t>& out, int32_t value) {
  out.resize(out.size() + 4);
  Put32(out, out.size() - 4, value);
}

void AppendName(std::vector<uint8_t>& out, const std::string& name) {
  size_t at = out.size();
  out.resize(at + 13, 0);
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 12), out.begin() + long(at));
}

}  // namespace

std::vector<uint8_t> BuildPageFile(const std::string& title, const std::vector<FixturePage>& pages,
                                   int32_t pageCount) {
  std::vector<uint8_t> out(88, 0);
  Put32(out, 4, pageCount < 0 ? int32_t(pages.size()) : pageCount);
  std::copy_n(title.begin(), std::min<size_t>(title.size(), 80), out.begin() + 8);

  size_t directory = out.size();
  out.resize(directory + 8 * pages.size(), 0);
  std::vector<size_t> textFields;
  for (size_t i = 0; i < pages.size(); ++i) {
    const FixturePage& p = pages[i];
    Put32(out, directory + 8 * i, p.number);
    Put32(out, directory + 8 * i + 4, int32_t(out.size()));
    textFields.push_back(out.size());
    Append32(out, 0);  // the text offset, filled in below
    for (const FixturePicture& pic : p.pictures) {
      AppendName(out, pic.name);
      Append32(out, pic.x);
      Append32(out, pic.y);
      Append32(out, pic.transparency);
    }
    Append32(out, -1);
    for (const FixtureLink& l : p.links) {
      Append32(out, l.left);
      Append32(out, l.top);
      Append32(out, l.right);
      Append32(out, l.bottom);
      Append32(out, l.page);
      AppendName(out, l.name);
    }
    Append32(out, -1);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    Put32(out, textFields[i], int32_t(out.size()));
    out.insert(out.end(), pages[i].text.begin(), pages[i].text.end());
    out.push_back(0xFF);
  }
  return out;
}

uint16_t GlyphPixel(int tag, int glyph, int column, int row) {
  uint32_t v = uint32_t(tag) * 40503u + uint32_t(glyph) * 257u + uint32_t(row) * 16u + uint32_t(column);
  return uint16_t(1 + v % 65535u);
}

std::vector<uint8_t> BuildGlyphFile(int tag, int glyphCount) {
  std::vector<uint8_t> out;
  out.reserve(size_t(glyphCount) * 260);
  for (int g = 0; g < glyphCount; ++g) {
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
  for (auto [glyph, width] : exceptions) out.at(size_t(glyph)) = width;
  return out;
}

std::vector<uint8_t> BuildPicture(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> out = {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)};
  for (uint16_t p : pixels) {
    out.push_back(uint8_t(p));
    out.push_back(uint8_t(p >> 8));
  }
  return out;
}

std::vector<uint8_t> BuildPicture(uint16_t width, uint16_t height, uint16_t fill) {
  return BuildPicture(width, height, std::vector<uint16_t>(size_t(width) * height, fill));
}
