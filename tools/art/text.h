// Labels for the pictures, set in the DejaVu faces with FreeType and handed out as
// coverage masks, so that any paint, shadow or glow can be put on them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "art/canvas.h"

enum class Face {
  SANS,
  SANS_BOLD,
  SANS_OBLIQUE,
  SANS_BOLD_OBLIQUE,
  CONDENSED,
  CONDENSED_BOLD,
  MONO,
  MONO_BOLD,
  SERIF,
  SERIF_BOLD,
  SERIF_ITALIC,
};

struct TextStyle {
  Face face = Face::SANS;
  float size = 12;      // pixel height of the em
  float tracking = 0;   // extra pixels after each character
};

enum class Align { LEFT, CENTER, RIGHT };

// Where Debian installs the DejaVu fonts.
inline constexpr const char* STANDARD_FONT_DIR = "/usr/share/fonts/truetype/dejavu";

class CTypesetter {
 public:
  // Opens FreeType; fonts are read from fontDir (the standard folder when empty).
  explicit CTypesetter(std::string fontDir = "");
  ~CTypesetter();
  CTypesetter(const CTypesetter&) = delete;
  CTypesetter& operator=(const CTypesetter&) = delete;

  // Whether every face the generator uses can be opened; the message tells which not.
  bool Ready(std::string* message) const;

  // Width of a UTF-8 text in pixels.
  float Width(const TextStyle& style, std::string_view utf8);
  // Height above the baseline of capital letters, and the face's ascent and descent.
  float CapHeight(const TextStyle& style);

  // The text's coverage with its baseline at y and its left edge, centre or right
  // edge (as align says) at x.
  CMask Render(const TextStyle& style, std::string_view utf8, float x, float y,
              Align align = Align::LEFT);

  // Renders and fills in one step.
  void Draw(CCanvas& c, const TextStyle& style, std::string_view utf8, float x, float y,
            const Paint& paint, Align align = Align::LEFT);
  void Draw(CCanvas& c, const TextStyle& style, std::string_view utf8, float x, float y,
            RgbF color, Align align = Align::LEFT) {
    Draw(c, style, utf8, x, y, Solid(color), align);
  }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};
