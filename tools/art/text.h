// Labels for the pictures, set in the DejaVu faces with FreeType and handed out as
// coverage masks, so that any paint, shadow or glow can be put on them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "canvas.h"

namespace vetra::art {

enum class Face {
  Sans,
  SansBold,
  SansOblique,
  SansBoldOblique,
  Condensed,
  CondensedBold,
  Mono,
  MonoBold,
  Serif,
  SerifBold,
  SerifItalic,
};

struct TextStyle {
  Face face = Face::Sans;
  float size = 12;      // pixel height of the em
  float tracking = 0;   // extra pixels after each character
};

enum class Align { Left, Center, Right };

// Where Debian installs the DejaVu fonts.
inline constexpr const char* kStandardFontDir = "/usr/share/fonts/truetype/dejavu";

class Typesetter {
 public:
  // Opens FreeType; fonts are read from fontDir (the standard folder when empty).
  explicit Typesetter(std::string fontDir = "");
  ~Typesetter();
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  // Whether every face the generator uses can be opened; the message tells which not.
  bool Ready(std::string* message) const;

  // Width of a UTF-8 text in pixels.
  float Width(const TextStyle& style, std::string_view utf8);
  // Height above the baseline of capital letters, and the face's ascent and descent.
  float CapHeight(const TextStyle& style);

  // The text's coverage with its baseline at y and its left edge, centre or right
  // edge (as align says) at x.
  Mask Render(const TextStyle& style, std::string_view utf8, float x, float y,
              Align align = Align::Left);

  // Renders and fills in one step.
  void Draw(Canvas& c, const TextStyle& style, std::string_view utf8, float x, float y,
            const Paint& paint, Align align = Align::Left);
  void Draw(Canvas& c, const TextStyle& style, std::string_view utf8, float x, float y,
            Rgb color, Align align = Align::Left) {
    Draw(c, style, utf8, x, y, Solid(color), align);
  }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vetra::art
