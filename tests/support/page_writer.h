// Writers for test fixtures: page files (.tda), fonts (.tdf / .tds) and
// pictures (.btm), assembled in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FixturePicture {
  std::string name;
  int32_t x = 0;
  int32_t y = 35;  // stored rows are 35 above the page image's
  int32_t transparency = 0;
};

struct FixtureLink {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t page = 0;
  std::string name;
};

struct FixturePage {
  FixturePage(int32_t number, std::vector<uint8_t> text = {}, std::vector<FixturePicture> pictures = {},
           std::vector<FixtureLink> links = {})
      : number(number), text(std::move(text)), pictures(std::move(pictures)), links(std::move(links)) {}
  int32_t number;
  std::vector<uint8_t> text;  // written as given, then the end byte FF
  std::vector<FixturePicture> pictures;
  std::vector<FixtureLink> links;
};

// A page file: header with `pageCount` (the number of pages when negative),
// the title (all of its 80-byte field when that long, then with no NUL), one
// directory entry per page in the order given, the page
// records, then the text streams, the last page's text last of all.
std::vector<uint8_t> BuildPageFile(const std::string& title, const std::vector<FixturePage>& pages,
                                   int32_t pageCount = -1);

// The pixel at (column, row) of glyph `glyph` in the glyph file made by
// BuildGlyphFile(tag, ...): never 0, different from glyph to glyph and from
// tag to tag, so a test can tell which cell of which font landed where.
uint16_t GlyphPixel(int tag, int glyph, int column, int row);
// A glyph file of `glyphCount` cells filled with GlyphPixel(tag, ...).
std::vector<uint8_t> BuildGlyphFile(int tag, int glyphCount = 256);
// A width file: one advance per glyph, `glyphCount` of `advance`, with the
// exceptions given as (glyph, advance) pairs.
std::vector<uint8_t> BuildWidthFile(uint8_t advance, int glyphCount = 256,
                                    const std::vector<std::pair<int, uint8_t>>& exceptions = {});

// A picture: width, height, then the pixels row by row.
std::vector<uint8_t> BuildPicture(uint16_t width, uint16_t height, const std::vector<uint16_t>& pixels);
std::vector<uint8_t> BuildPicture(uint16_t width, uint16_t height, uint16_t fill);
