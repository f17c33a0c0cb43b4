/*
 * Loads and looks up the advances of the five fonts. LoadFolder reads each fontN.tds into its slot
 * and stops at the first file that cannot be read or is empty. Advance indexes a font's bytes by
 * the code's glyph index.
 */
#include "author/fonts.h"

#include <exception>

#include "files/safe_read.h"

void CFontSet::SetWidths(int font, std::vector<uint8_t> bytes) {
  // Font numbers are 1-based, so font 1 fills slot 0.
  widths[font - 1] = std::move(bytes);
}

bool CFontSet::LoadFolder(const std::filesystem::path& folder, std::string& error) {
  for (int font = 1; font <= FONT_COUNT; ++font) {
    auto path = folder / ("font" + std::to_string(font) + ".tds");
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadFileBytes(path);
    } catch (const std::exception& x) {
      error = x.what();
      return false;
    }
    if (bytes.empty()) {
      error = path.string() + ": an empty width file";
      return false;
    }
    SetWidths(font, std::move(bytes));
  }
  return true;
}

int CFontSet::Advance(int font, uint8_t code) const {
  if (font < 1 || font > FONT_COUNT) return -1;
  const auto& w = widths[font - 1];
  size_t index = size_t(GlyphIndex(code));
  return index < w.size() ? w[index] : -1;
}
