/*
 * Turns the 4000-byte (character, attribute) text screen into text for a terminal or for a page.
 * Both renderers walk 25 rows of 80 cells and map each code page 437 byte to Unicode. A colour
 * change is emitted only when a cell's attribute differs from the one before it on the same row.
 * lastAttr starts at -1 on each row, so every row opens with its own colours.
 */
#include "machine/text_screen.h"

#include "format/code_page.h"
#include "format/utf8.h"

namespace {

// VGA colour index to ANSI colour index (the two orders differ in red/blue).
constexpr int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA's sixteen text colours, as CSS.
constexpr const char* kVgaCss[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

}  // namespace

std::string RenderTextScreen(const uint8_t* cells, bool ansi) {
  std::string out;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    const uint8_t* line = cells + row * TEXT_COLUMNS * 2;
    if (!ansi) {
      std::string text;
      size_t keep = 0;
      for (int col = 0; col < TEXT_COLUMNS; ++col) {
        uint8_t c = line[col * 2];
        AppendUtf8(text, Cp437ToUnicode(c));
        // keep is the output length just after the last cell that is not NUL, space or 0xFF, so
        // the resize drops trailing blanks counted in UTF-8 bytes, not cells.
        if (c != 0x00 && c != 0x20 && c != 0xFF) keep = text.size();
      }
      text.resize(keep);
      out += text;
      out += '\n';
      continue;
    }
    int lastAttr = -1;
    for (int col = 0; col < TEXT_COLUMNS; ++col) {
      uint8_t c = line[col * 2];
      int attr = line[col * 2 + 1] & 0x7F;  // bit 7 (blink) is not shown
      if (attr != lastAttr) {
        int fg = attr & 0x0F;
        int bg = (attr >> 4) & 0x07;
        out += "\x1b[";
        // Example: attribute 0x1E gives foreground 14, written as 90 + kVgaToAnsi[6] = 93, and
        // background 1, written as 40 + kVgaToAnsi[1] = 44.
        out += std::to_string(fg < 8 ? 30 + kVgaToAnsi[fg] : 90 + kVgaToAnsi[fg - 8]);
        out += ';';
        out += std::to_string(40 + kVgaToAnsi[bg]);
        out += 'm';
        lastAttr = attr;
      }
      AppendUtf8(out, Cp437ToUnicode(c));
    }
    out += "\x1b[0m\n";
  }
  return out;
}

std::string RenderTextScreenHtml(const uint8_t* cells) {
  std::string out;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    const uint8_t* line = cells + row * TEXT_COLUMNS * 2;
    int lastAttr = -1;
    for (int col = 0; col < TEXT_COLUMNS; ++col) {
      const uint8_t c = line[col * 2];
      const int attr = line[col * 2 + 1] & 0x7F;  // bit 7 (blink) is not shown
      if (attr != lastAttr) {
        // A span is closed only once one was opened on this row; the row's last span is closed
        // after the loop.
        if (lastAttr >= 0) out += "</span>";
        out += "<span style=\"color:";
        out += kVgaCss[attr & 0x0F];
        out += ";background:";
        out += kVgaCss[(attr >> 4) & 0x07];
        out += "\">";
        lastAttr = attr;
      }
      const char32_t u = Cp437ToUnicode(c);
      switch (u) {
        case U'<':
          out += "&lt;";
          break;
        case U'>':
          out += "&gt;";
          break;
        case U'&':
          out += "&amp;";
          break;
        case U'"':
          out += "&quot;";
          break;
        default:
          // Code points below 0x20 that the mapping returns are written as spaces.
          AppendUtf8(out, u < 0x20 ? U' ' : u);
          break;
      }
    }
    out += "</span>\n";
  }
  return out;
}
