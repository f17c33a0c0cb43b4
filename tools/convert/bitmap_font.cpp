/*
 * Turns the text of a glyph sheet into a FontShapes table of 256 glyphs, one header line plus
 * GLYPH_HEIGHT row lines per glyph. Header lines are split into words by Words, and their numbers
 * are read by ParseNumber. Row lines are read raw, one character per pixel, through Coverage. A
 * table of header line numbers per code catches a second drawing of the same code and names the
 * first one. Every problem throws SourceError with the sheet's name, a 1-based line and, where it
 * applies, a column.
 */
#include "convert/bitmap_font.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

#include "convert/convert_error.h"
#include "convert/text_lines.h"
#include "format/utf8.h"

namespace {

// Splits at runs of spaces and tabs, so leading, trailing and repeated blanks give no empty words.
// A blank line gives an empty vector.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Decimal, or hexadecimal after "0x"; -1 when it is neither.
long ParseNumber(std::string_view word) {
  // A bare "0x" is not taken as a prefix, so it is read in base 10, stops after the '0' and gives
  // -1. For example, "0x41" gives 65. A leading '-' is parsed as a negative number, which every
  // caller rejects with its own range check.
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  long value = -1;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || word.empty()) return -1;
  return value;
}

// A pixel character's coverage, or -1 for a character that is none.
int Coverage(char c) {
  switch (c) {
    case '.': case ' ': return 0;
    case '#': return 255;
    case '+': return 128;
    default:
      // Digits scale to tenths of full coverage, rounded down. For example, '5' gives 127 and '9'
      // gives 229.
      if (c >= '1' && c <= '9') return (c - '0') * 255 / 10;
      return -1;
  }
}

std::string Describe(char32_t ch) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(ch));
  return text;
}

}  // namespace

FontShapes ParseGlyphSheet(std::string_view text, const std::string& name, CodePage page) {
  FontShapes shapes{};
  // 0 can mean "not yet" because line numbers start at 1.
  std::array<int, 256> definedAt{};  // line of each code's header, 0 = not yet
  const std::vector<std::string_view> lines = SplitLines(text);
  size_t i = 0;
  while (i < lines.size()) {
    const int lineNumber = int(i) + 1;
    const std::vector<std::string_view> words = Words(lines[i]);
    // Advancing past the header here makes the row loop below start on the line after it.
    ++i;
    // Words never returns an empty word, so front() is always valid. A "#" at the start of a
    // header position marks a comment line.
    if (words.empty() || words[0].front() == '#') continue;

    // Header: "char X [advance]" or "code N [advance]".
    if ((words[0] != "char" && words[0] != "code") || words.size() < 2 || words.size() > 3) {
      throw SourceError(name, lineNumber, 0,
                        "expected a glyph header: char <character> [advance] or code <number> [advance]");
    }
    int code = -1;
    if (words[0] == "code") {
      const long n = ParseNumber(words[1]);
      if (n < 0 || n > 255) throw SourceError(name, lineNumber, 0, "code must be 0 to 255");
      code = int(n);
    } else {
      long ch = -1;
      const std::string_view w = words[1];
      // "U+00E9" becomes ParseNumber("0x00E9"). A space can't be written as a char header word
      // because Words splits at spaces, so it needs "code 32" or "U+0020".
      if (w.size() > 2 && (w[0] == 'U' || w[0] == 'u') && w[1] == '+') {
        ch = ParseNumber(std::string("0x") + std::string(w.substr(2)));
      } else {
        size_t at = 0;
        const Utf8Char decoded = DecodeUtf8Char(w, at);
        ch = decoded.valid ? long(decoded.code) : -1;
        // A word that decodes to one character but has more bytes after it, such as "ab", is
        // rejected.
        if (at != w.size()) ch = -1;
      }
      if (ch < 0) throw SourceError(name, lineNumber, 0, "'" + std::string(w) + "' is not one character");
      code = CodePageCode(page, char32_t(ch));
      if (code < 0) {
        throw SourceError(name, lineNumber, 0,
                          Describe(char32_t(ch)) + " is not in code page " +
                              std::string(CodePageName(page)));
      }
    }
    if (definedAt[size_t(code)] != 0) {
      throw SourceError(name, lineNumber, 0,
                        "code " + std::to_string(code) + " was drawn already at line " +
                            std::to_string(definedAt[size_t(code)]));
    }
    definedAt[size_t(code)] = lineNumber;
    // -1 means no advance was given. An explicit 0 is allowed.
    long advance = -1;
    if (words.size() == 3) {
      advance = ParseNumber(words[2]);
      if (advance < 0 || advance > 255) throw SourceError(name, lineNumber, 0, "advance must be 0 to 255");
    }

    // The 13 rows that follow.
    GlyphShape& shape = shapes[size_t(code)];
    int inkRight = 0;
    // Rows are taken as whole lines, so an empty line is a blank row, and a line starting with '#'
    // here is pixels, not a comment. Columns past a short row's end are not written.
    for (int row = 0; row < GLYPH_HEIGHT; ++row, ++i) {
      if (i >= lines.size()) {
        // Here i equals lines.size(), so the message names the sheet's last line.
        throw SourceError(name, int(i), 0,
                          "the glyph of line " + std::to_string(lineNumber) + " has only " +
                              std::to_string(row) + " of its 13 rows");
      }
      const std::string_view cells = lines[i];
      if (cells.size() > size_t(GLYPH_WIDTH)) {
        // The column points at the first character past the tenth.
        throw SourceError(name, int(i) + 1, GLYPH_WIDTH + 1, "a row is at most 10 pixels wide");
      }
      for (size_t x = 0; x < cells.size(); ++x) {
        const int a = Coverage(cells[x]);
        if (a < 0) {
          throw SourceError(name, int(i) + 1, int(x) + 1,
                            std::string("'") + cells[x] + "' is not a pixel (use . # + or 1 to 9)");
        }
        shape.At(int(x), row) = uint8_t(a);
        // inkRight ends as one past the rightmost inked column of any row.
        if (a > 0) inkRight = std::max(inkRight, int(x) + 1);
      }
    }
    if (advance < 0) {
      // Without an advance: the ink and one column of space.
      if (inkRight == 0) throw SourceError(name, lineNumber, 0, "a blank glyph needs an advance");
      // For example, ink reaching column 6 gives inkRight 7 and an advance of 8.
      advance = inkRight + 1;
    }
    shape.advance = int(advance);
  }
  return shapes;
}
