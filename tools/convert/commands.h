// The converters as the authoring tool's commands run them: options as
// given on the command line, files in and out, a short report. Failures are
// thrown as CToolError with a one-line message.
#pragma once

#include <ostream>
#include <string>

// PNG to .btm, or .btm to PNG (decided by the input's content).
struct ImageCommand {
  std::string input;
  std::string output;       // empty: the input's name with the other extension
  std::string key;          // "#rrggbb": this colour becomes the key 0
  std::string matte;        // "#rrggbb": partly transparent pixels are blended over it
  bool noDither = false;
  bool transparent = false; // .btm to PNG: the key 0 becomes transparent, not black
};
void RunImageCommand(const ImageCommand& command, std::ostream& report);

// A TrueType/OpenType font or a glyph sheet (.glyphs) to a .tdf/.tds pair;
// a .tdf input (with its .tds beside it) is only previewed. The ranges of
// the numbers that shape a face are in convert/freetype_font.h; those of
// the colours and the preview here.
inline constexpr int FONT_THRESHOLD_MIN = 1, FONT_THRESHOLD_MAX = 255;
inline constexpr int FONT_PREVIEW_SCALE_MIN = 1, FONT_PREVIEW_SCALE_MAX = 8;
struct FontCommand {
  std::string input;
  std::string output;  // the pair's name, with or without .tdf
  std::string codePage = "cp437";
  int size = 0;
  int width = 0;
  int baseline = -1;
  bool bold = false;
  int spacing = 0;
  std::string hinting = "auto";    // none, light, normal, auto, mono
  std::string ink = "#000000";     // "#rrggbb", or "#top,#bottom" for a gradient
  std::string background;          // empty: 0, the panel shows through
  std::string paper = "#ffffff";   // the reading area's colour
  int threshold = 24;              // coverage 0..255 below which a pixel is background
  int cells = 224;                 // 224, or 256 with codes 0 to 31
  std::string preview;             // PNG to draw the font into
  std::string sample;              // preview text (UTF-8); lines split at '|'
  int previewScale = 2;
};
void RunFontCommand(const FontCommand& command, std::ostream& report);

// Markup text or ANSI art to the 4,000-byte exit screen; or a screen shown.
struct ScreenCommand {
  std::string input;
  std::string output;
  bool ansi = false;             // the input is ANSI art
  std::string attribute = "07";  // default attribute, two hex digits
  std::string preview;           // a 4,000-byte screen to show
  bool show = false;             // show the built screen as well
  bool plain = false;            // show without colours
};
void RunScreenCommand(const ScreenCommand& command, std::ostream& report);
