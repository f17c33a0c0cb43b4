// The sample magazine's palette: one set of colours for the panel, the covers, the
// article pictures and the fonts. Every colour is a 5:6:5 value, so that what the
// pictures and fonts show on the 16-bit screen is exactly what is listed here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "color.h"

namespace vetra::art {

struct PaletteEntry {
  const char* name;
  uint16_t value;  // 5:6:5
  const char* use;
  Rgb Color() const { return From565(value); }
};

// The entries, in the order the palette file lists them.
const std::vector<PaletteEntry>& Palette();
// A colour by its name; white when the palette has no such entry.
Rgb Pal(const char* name);

// The palette as a text file: one entry a line, "name #rrggbb 0xVVVV use".
std::string PaletteText();

namespace pal {
// The reading area, and the strips the title and page number are drawn on.
inline Rgb Paper() { return Pal("paper"); }
inline Rgb Ink() { return Pal("ink"); }
inline Rgb Heading() { return Pal("heading"); }
inline Rgb Link() { return Pal("link"); }
inline Rgb Code() { return Pal("code"); }
inline Rgb Muted() { return Pal("muted"); }
inline Rgb Rule() { return Pal("rule"); }
inline Rgb Night() { return Pal("night"); }
inline Rgb Chrome() { return Pal("chrome"); }
inline Rgb ChromeHi() { return Pal("chrome_hi"); }
inline Rgb Steel() { return Pal("steel"); }
inline Rgb SteelHi() { return Pal("steel_hi"); }
inline Rgb Label() { return Pal("label"); }
inline Rgb Amber() { return Pal("amber"); }
inline Rgb Ember() { return Pal("ember"); }
inline Rgb Magenta() { return Pal("magenta"); }
inline Rgb Teal() { return Pal("teal"); }
inline Rgb Sky() { return Pal("sky"); }
}  // namespace pal

}  // namespace vetra::art
