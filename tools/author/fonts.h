// The advances of the magazine's five fonts, read from their width files
// (font1.tds .. font5.tds): one byte per glyph index, the glyph index of a
// character code being (code - 32) mod 256.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "page/font.h"

class CFontSet {
 public:
  // Font `font` (1..5) takes its advances from these bytes.
  void SetWidths(int font, std::vector<uint8_t> widths);
  // Reads font1.tds .. font5.tds from `folder`. False with `error` set when
  // one cannot be read.
  bool LoadFolder(const std::filesystem::path& folder, std::string& error);

  // The advance of `code` in `font` (1..5), or -1 when the width file does
  // not reach its glyph.
  int Advance(int font, uint8_t code) const;
  bool Covers(int font, uint8_t code) const { return Advance(font, code) >= 0; }
  bool Loaded(int font) const { return !widths[font - 1].empty(); }

 private:
  std::array<std::vector<uint8_t>, FONT_COUNT> widths;
};
