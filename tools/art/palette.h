// The sample magazine's palette: one set of colours for the panel, the covers, the
// article pictures and the fonts. Every colour is a 5:6:5 value, so that what the
// pictures and fonts show on the 16-bit screen is exactly what is listed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art/color.h"

struct PaletteEntry {
  const char* name;
  uint16_t value;  // 5:6:5
  const char* use;
  RgbF Color() const { return From565(value); }
};

// The entries, in the order the palette file lists them.
const std::vector<PaletteEntry>& Palette();
// A colour by its name; white when the palette has no such entry.
RgbF Pal(const char* name);

// The palette as a text file: one entry a line, "name #rrggbb 0xVVVV use".
std::string PaletteText();

namespace pal {
// The reading area, and the strips the title and page number are drawn on.
inline RgbF Paper() { return Pal("paper"); }
inline RgbF Ink() { return Pal("ink"); }
inline RgbF Heading() { return Pal("heading"); }
inline RgbF Link() { return Pal("link"); }
inline RgbF Code() { return Pal("code"); }
inline RgbF Muted() { return Pal("muted"); }
inline RgbF Rule() { return Pal("rule"); }
inline RgbF Night() { return Pal("night"); }
inline RgbF Chrome() { return Pal("chrome"); }
inline RgbF ChromeHi() { return Pal("chrome_hi"); }
inline RgbF Steel() { return Pal("steel"); }
inline RgbF SteelHi() { return Pal("steel_hi"); }
inline RgbF Label() { return Pal("label"); }
inline RgbF Amber() { return Pal("amber"); }
inline RgbF Ember() { return Pal("ember"); }
inline RgbF Magenta() { return Pal("magenta"); }
inline RgbF Teal() { return Pal("teal"); }
inline RgbF Sky() { return Pal("sky"); }
}  // namespace pal
