/*
 * Palette builds a named table once, with each colour rounded to 5:6:5 by Q at compile time. Pal
 * finds a colour by a linear search of that table. PaletteText turns each value back into 8-bit
 * channels for a text listing.
 */
#include "art/palette.h"

#include <cstdio>
#include <cstring>

namespace {

// The nearest 5:6:5 value of 0xRRGGBB.
constexpr uint16_t Q(uint32_t rgb) {
  // Rounds to the nearest level instead of truncating. A red of 128 gives (128·31+127)/255 =
  // 4095/255, which is 16.
  const uint32_t r = (((rgb >> 16) & 0xFF) * 31 + 127) / 255;
  const uint32_t g = (((rgb >> 8) & 0xFF) * 63 + 127) / 255;
  const uint32_t b = ((rgb & 0xFF) * 31 + 127) / 255;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

}  // namespace

const std::vector<PaletteEntry>& Palette() {
  // This function-local static is built on the first call. The reference returned stays valid for
  // the rest of the run.
  static const std::vector<PaletteEntry> entries = {
      {"paper", Q(0xF4EEE2), "reading area, title and page-number strips; font cells smooth their ink towards it"},
      {"ink", Q(0x22252E), "body text; the title and page number (font 1)"},
      {"heading", Q(0x1C3B6E), "headings"},
      {"link", Q(0xB23C12), "links"},
      {"code", Q(0x1F6B4A), "code and tracker notes (mono)"},
      {"muted", Q(0x6E6657), "captions, small print"},
      {"rule", Q(0xD9CFBC), "rules and frames on paper"},
      {"night", Q(0x0E1220), "darkest chrome: footer, shadows"},
      {"chrome", Q(0x19203A), "panel chrome"},
      {"chrome_hi", Q(0x2C3860), "panel chrome, lit edge"},
      {"steel", Q(0x3A4A78), "button casing"},
      {"steel_hi", Q(0x6D82BC), "button casing, lit edge"},
      {"label", Q(0xE9EDF7), "button labels, text on chrome"},
      {"amber", Q(0xF5AE3D), "accent: masthead, lit labels, rules"},
      {"ember", Q(0xE2532F), "accent: warnings, exit prompt"},
      {"magenta", Q(0xC8367E), "accent: covers"},
      {"teal", Q(0x2BB3A3), "accent: diagrams"},
      {"sky", Q(0x5AA6E6), "accent: diagrams, covers"},
  };
  return entries;
}

RgbF Pal(const char* name) {
  // The first entry whose name equals the argument wins.
  for (const PaletteEntry& e : Palette())
    if (std::strcmp(e.name, name) == 0) return e.Color();
  return RgbF{1, 1, 1};
}

std::string PaletteText() {
  std::string out =
      "# Vetra sample magazine palette, written by vetra-mag art.\n"
      "# name       #rrggbb  5:6:5   use\n";
  for (const PaletteEntry& e : Palette()) {
    const int r = (e.value >> 11) & 31, g = (e.value >> 5) & 63, b = e.value & 31;
    char line[256];
    // Each line goes into a 256-byte buffer; snprintf cuts off any longer line.
    std::snprintf(line, sizeof line, "%-11s  #%02X%02X%02X  0x%04X  %s\n", e.name,
                  (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), e.value, e.use);
    out += line;
  }
  return out;
}
