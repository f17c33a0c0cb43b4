/*
 * Turns UTF-8 text with {...} colour markup into the 80 x 25 screen of (character, attribute) byte
 * pairs. BuildScreenFromMarkup first counts lines to refuse a 26th. It then decodes each line's
 * characters, maps them to code page 437 and writes them with the current attribute. Each {...}
 * group goes to ApplyMarkup, which changes that attribute, and the attribute carries on into
 * following lines. ParseTextColour gives the 0 to 15 colour for a number or a name, and cells left
 * over are filled with blanks.
 */
#include "convert/screen_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "convert/convert_error.h"
#include "convert/text_lines.h"
#include "format/code_page.h"
#include "files/shown.h"
#include "format/utf8.h"
#include "lib/number.h"

namespace {

struct NamedColour {
  std::string_view name;
  int value;
};

// ParseTextColour lower-cases a name before matching, so every entry here is lower-case. Several
// spellings share one value.
constexpr NamedColour COLOURS[] = {
    {"black", 0},      {"blue", 1},       {"green", 2},         {"cyan", 3},
    {"red", 4},        {"magenta", 5},    {"brown", 6},         {"lightgray", 7},
    {"lightgrey", 7},  {"gray", 7},       {"grey", 7},          {"darkgray", 8},
    {"darkgrey", 8},   {"lightblue", 9},  {"lightgreen", 10},   {"lightcyan", 11},
    {"lightred", 12},  {"lightmagenta", 13}, {"yellow", 14},    {"white", 15},
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Used in messages: the character and its code point, e.g. é gives "'é' (U+00E9)". %04lX pads to
// at least four hex digits.
std::string Describe(long ch) {
  std::string text = "'";
  AppendUtf8(text, char32_t(ch));
  char code[16];
  std::snprintf(code, sizeof code, "' (U+%04lX)", ch);
  return text + code;
}

std::string UnknownColour(std::string_view word) {
  return "unknown colour '" + Shown(word.substr(0, 24)) + "' (a number from 0 to 15, or a name such as lightblue)";
}

// Applies the words of one {...} to `attribute`; an error message, or empty.
std::string ApplyMarkup(std::string_view inside, uint8_t defaultAttribute, uint8_t& attribute) {
  // Words are split on spaces only and apply in order, so "1E blink" gives 0x1E and then 0x9E.
  size_t i = 0;
  bool any = false;
  while (i < inside.size()) {
    while (i < inside.size() && inside[i] == ' ') ++i;
    const size_t start = i;
    while (i < inside.size() && inside[i] != ' ') ++i;
    const std::string_view word = inside.substr(start, i - start);
    if (word.empty()) break;
    any = true;
    // Two hex digits set the whole attribute: the first is the background with the blink bit, the
    // second the foreground. For example, "4F" gives white on red.
    if (word.size() == 2 && HexValue(word[0]) >= 0 && HexValue(word[1]) >= 0) {
      attribute = uint8_t(HexValue(word[0]) * 16 + HexValue(word[1]));
    } else if (word == "reset") {
      attribute = defaultAttribute;
    } else if (word == "blink") {
      attribute |= 0x80;
    } else if (word == "noblink") {
      attribute &= 0x7F;
    } else if (word.starts_with("fg=")) {
      const auto colour = ParseTextColour(word.substr(3));
      if (!colour) return UnknownColour(word.substr(3));
      // Only the low nibble changes; the blink bit and background stay.
      attribute = uint8_t((attribute & 0xF0) | *colour);
    } else if (word.starts_with("bg=")) {
      const auto colour = ParseTextColour(word.substr(3));
      if (!colour) return UnknownColour(word.substr(3));
      // Backgrounds stop at 7 because bit 7 of the attribute is blink. The mask 0x8F keeps blink
      // and the foreground.
      if (*colour > 7) return "a background is one of the colours 0 to 7";
      attribute = uint8_t((attribute & 0x8F) | (*colour << 4));
    } else {
      return "unknown markup '" + std::string(word) + "'";
    }
  }
  // "{}" or a group of spaces is refused.
  if (!any) return "empty markup";
  return {};
}

}  // namespace

std::optional<int> ParseTextColour(std::string_view name) {
  // An all-digit word must lie in 0 to 15. "16" gives nothing and is not tried as a name.
  if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return ReadWholeNumber(name, 0, 15);
  }
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const NamedColour& colour : COLOURS) {
    if (colour.name == lower) return colour.value;
  }
  return std::nullopt;
}

TextScreen BuildScreenFromMarkup(std::string_view text, const std::string& name,
                                 uint8_t defaultAttribute) {
  TextScreen screen{};
  uint8_t attribute = defaultAttribute;
  // A 26th line is refused before the text is split, whatever its length.
  size_t count = 0;
  // Counting stops as soon as it passes 25, so at most 26 searches are made whatever the length.
  // "a\nb" counts 2, "a\n" counts 1 and empty text counts 0.
  for (size_t at = 0; at < text.size() && count <= size_t(SCREEN_ROWS); ++count) {
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos) at = text.size();
    else at = end + 1;
  }
  if (count > size_t(SCREEN_ROWS)) throw SourceError(name, SCREEN_ROWS + 1, 0, "the screen has only 25 lines");
  const std::vector<std::string_view> lines = SplitLines(text);
  size_t row = 0;
  for (; row < lines.size(); ++row) {
    const std::string_view line = lines[row];
    const int lineNumber = int(row) + 1;
    uint8_t* cells = &screen[row * SCREEN_COLUMNS * 2];
    int column = 0;       // screen column of the next character
    // Counts decoded characters rather than bytes, so a message points at the character that
    // failed.
    int sourceColumn = 0; // characters of the source line read so far
    // Refuses the 81st cell, naming the source column that caused it.
    auto put = [&](uint8_t ch) {
      if (column >= SCREEN_COLUMNS) {
        throw SourceError(name, lineNumber, sourceColumn, "the line is wider than 80 columns");
      }
      cells[column * 2] = ch;
      cells[column * 2 + 1] = attribute;
      ++column;
    };
    size_t at = 0;
    while (at < line.size()) {
      const Utf8Char decoded = DecodeUtf8Char(line, at);
      const long ch = decoded.valid ? long(decoded.code) : -1;
      ++sourceColumn;
      if (ch < 0) throw SourceError(name, lineNumber, sourceColumn, "not UTF-8 text");
      if (ch == '{') {
        // "{{" writes a literal '{'; a lone '}' is an ordinary character.
        if (at < line.size() && line[at] == '{') {
          ++at;
          ++sourceColumn;
          put('{');
          continue;
        }
        // A group must close on its own line, searched from just after the '{'.
        const size_t close = line.find('}', at);
        if (close == std::string_view::npos) {
          throw SourceError(name, lineNumber, sourceColumn, "'{' without its '}'");
        }
        const std::string problem = ApplyMarkup(line.substr(at, close - at), defaultAttribute, attribute);
        if (!problem.empty()) throw SourceError(name, lineNumber, sourceColumn, problem);
        // Adds the group's length and its '}'.
        sourceColumn += int(close + 1 - at);
        at = close + 1;
        continue;
      }
      if (ch == '\t') {
        // A tab always writes at least one blank, then pads to the next multiple of 8, e.g. from
        // column 3 to column 8. A tab at column 80 fails in put.
        do put(' ');
        while (column % 8 != 0 && column < SCREEN_COLUMNS);
        continue;
      }
      // Tabs are handled above; every other control character and DEL is refused.
      if (ch < 0x20 || ch == 0x7F) {
        throw SourceError(name, lineNumber, sourceColumn, "control character in the text");
      }
      const int code = UnicodeToCp437(char32_t(ch));
      if (code < 0) {
        throw SourceError(name, lineNumber, sourceColumn,
                          Describe(ch) + " is not in code page 437");
      }
      put(uint8_t(code));
    }
    // The rest of the line: blanks in the colours the line ends with.
    for (; column < SCREEN_COLUMNS; ++column) {
      cells[column * 2] = ' ';
      cells[column * 2 + 1] = attribute;
    }
  }
  // Rows below the text use the attribute at the end of the text, not defaultAttribute.
  for (; row < size_t(SCREEN_ROWS); ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      screen[(row * SCREEN_COLUMNS + column) * 2] = ' ';
      screen[(row * SCREEN_COLUMNS + column) * 2 + 1] = attribute;
    }
  }
  return screen;
}
