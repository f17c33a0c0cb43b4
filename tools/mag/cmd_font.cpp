// vetra-mag font: a TrueType/OpenType font or a glyph sheet to a .tdf/.tds
// pair of 10 x 13 glyph cells, with a preview picture.
#include <iostream>
#include <memory>

#include "convert/commands.h"
#include "convert/freetype_font.h"
#include "mag/commands.h"

void AddFontCommand(CLI::App& app) {
  // The FontCommand is shared between the option bindings and the callback, so the values CLI11
  // parses are still there when the callback runs after this function has returned.
  auto command = std::make_shared<FontCommand>();
  CLI::App* cmd = app.add_subcommand("font", "Make a .tdf/.tds font pair from a font file or a glyph sheet");
  cmd->add_option("input", command->input,
                  "A TrueType or OpenType font, a glyph sheet (.glyphs), or a .tdf to preview")
      ->required();
  cmd->add_option("-o,--output", command->output, "The pair to write: NAME gives NAME.tdf and NAME.tds");
  // capture_default_str makes --help show the value this field holds before parsing, as its
  // default.
  cmd->add_option("--codepage", command->codePage, "cp437 or latin1: the character each byte code draws")
      ->capture_default_str();
  // CLI::Range bounds are inclusive and are checked at parse time. An out-of-range --size,
  // --width, --baseline, --spacing, --threshold or --preview-scale is therefore refused before
  // RunFontCommand is called.
  cmd->add_option("--size", command->size, "Pixel size (default: the largest that fits capitals and descenders)")
      ->check(CLI::Range(FONT_SIZE_MIN, FONT_SIZE_MAX));
  cmd->add_option("--width", command->width, "Horizontal pixel size (default: the size)")
      ->check(CLI::Range(FONT_SIZE_MIN, FONT_SIZE_MAX));
  cmd->add_option("--baseline", command->baseline, "Cell row of the baseline (default: centred)")
      ->check(CLI::Range(FONT_BASELINE_MIN, FONT_BASELINE_MAX));
  cmd->add_flag("--bold", command->bold, "Thicken the strokes");
  cmd->add_option("--spacing", command->spacing, "Pixels added to every advance")
      ->check(CLI::Range(FONT_SPACING_MIN, FONT_SPACING_MAX));
  // CLI11 accepts only the five listed hinting names and refuses any other word at parse time.
  cmd->add_option("--hinting", command->hinting, "none, light, normal, auto or mono")
      ->check(CLI::IsMember({"none", "light", "normal", "auto", "mono"}))
      ->capture_default_str();
  cmd->add_option("--ink", command->ink, "Ink colour #rrggbb, or #top,#bottom for a gradient")
      ->capture_default_str();
  cmd->add_option("--background", command->background,
                  "Cell background #rrggbb (default: 0, the panel shows through)");
  cmd->add_option("--paper", command->paper, "The reading area's colour, which edges are mixed towards")
      ->capture_default_str();
  cmd->add_option("--threshold", command->threshold, "Coverage (1..255) under which a pixel stays background")
      ->check(CLI::Range(FONT_THRESHOLD_MIN, FONT_THRESHOLD_MAX))
      ->capture_default_str();
  // IsMember compares the parsed number, so only 224 or 256 passes. 224 cells cover codes 32 to
  // 255 (256 - 32 = 224); 256 cells add codes 0 to 31.
  cmd->add_option("--cells", command->cells, "224 (codes 32..255) or 256 (and codes 0..31)")
      ->check(CLI::IsMember({224, 256}))
      ->capture_default_str();
  cmd->add_option("--preview", command->preview, "Draw sample lines and the glyph sheet into this PNG");
  cmd->add_option("--sample", command->sample, "The preview's text (UTF-8), lines split at |");
  cmd->add_option("--preview-scale", command->previewScale, "Enlarge the preview this many times")
      ->check(CLI::Range(FONT_PREVIEW_SCALE_MIN, FONT_PREVIEW_SCALE_MAX))
      ->capture_default_str();
  cmd->footer("Formats and advice: docs/pictures-and-fonts.md; glyph sheets: docs/glyph-sheet.md.");
  // All of the work is in RunFontCommand, which writes its report to std::cout; this function only
  // binds options to the FontCommand's fields.
  cmd->callback([command] { RunFontCommand(*command, std::cout); });
}
