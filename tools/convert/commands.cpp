/*
 * Runs the image, font and screen converters for the authoring tool's command line. Each one
 * checks the command's option strings and numeric ranges, reads the input bytes, passes them to
 * the converters and writes the outputs with one report line per file written. Images pick their
 * direction from the input's content: a PNG becomes a .btm, and otherwise the name must end in
 * .btm. Fonts come from an existing .tdf pair, a glyph sheet or a FreeType-rendered outline font,
 * and an optional PNG preview is drawn from the built files.
 */
#include "convert/commands.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "convert/bitmap_font.h"
#include "convert/colour.h"
#include "convert/convert_error.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "lib/number.h"
#include "convert/font_preview.h"
#include "convert/freetype_font.h"
#include "convert/picture.h"
#include "convert/png_file.h"
#include "convert/screen_source.h"
#include "machine/text_screen.h"

namespace {

Rgb ColourOption(std::string_view option, const std::string& value) {
  const auto colour = ParseColour(value);
  // The message names the option, so the user sees which flag was wrong.
  if (!colour) throw CToolError(std::string(option) + ": '" + value + "' is not a colour (#rrggbb)");
  return *colour;
}

// replace_extension swaps only the last extension, or adds one when there is none.
std::string WithExtension(const std::string& path, const char* extension) {
  return std::filesystem::path(path).replace_extension(extension).string();
}

// Only the text's characters are lowercased, so `end` must be given in lowercase. For example,
// "FONT.TDF" matches ".tdf".
bool EndsWith(const std::string& text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
  }
  return true;
}

std::string CharacterList(const std::vector<char32_t>& characters) {
  std::string text;
  // At most 12 code points are listed, and " ..." is added when there are more.
  for (size_t i = 0; i < characters.size() && i < 12; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, " U+%04X", unsigned(characters[i]));
    text += code;
  }
  if (characters.size() > 12) text += " ...";
  return text;
}

const char* const DEFAULT_SAMPLE[] = {
    "The quick brown fox jumps over the lazy dog. 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!",
    "Ça été écrit à Zürich: naïve façade, Été, Ångström, señor.",
    "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ (mixed) Wide Mmm, thin iiill.",
};

// The preview's lines: the given text split at '|', or a sample of letters,
// accents and punctuation.
std::vector<std::string> SampleLines(const std::string& sample, CodePage page) {
  std::vector<std::string> lines;
  if (sample.empty()) {
    for (const char* line : DEFAULT_SAMPLE) lines.push_back(EncodeSample(line, page));
    return lines;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = sample.find('|', start);
    // substr with npos takes the rest of the string. For example, "ab|cd|" gives "ab", "cd" and an
    // empty last line.
    lines.push_back(EncodeSample(sample.substr(start, end == std::string::npos ? end : end - start), page));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

void RunImageCommand(const ImageCommand& command, std::ostream& report) {
  std::vector<uint8_t> bytes = ReadFileBytes(command.input);
  // The direction is decided by the bytes, not the extension, so a PNG under any name is converted
  // to .btm.
  if (IsPng(bytes)) {
    PictureOptions options;
    options.dither = !command.noDither;
    if (!command.key.empty()) options.key = ColourOption("--key", command.key);
    if (!command.matte.empty()) options.matte = ColourOption("--matte", command.matte);
    const RgbaImage image = ReadPngBytes(bytes, command.input);
    const std::vector<uint8_t> btm = PictureToBtm(image, options);
    const std::string output = command.output.empty() ? WithExtension(command.input, ".btm") : command.output;
    WriteFileBytes(output, btm);
    size_t keyed = 0;
    // This counts the byte pairs from offset 4 on that are both zero, which are the pixels equal
    // to the key 0.
    for (size_t i = 4; i + 1 < btm.size(); i += 2) keyed += (btm[i] | btm[i + 1]) == 0;
    report << output << ": " << image.width << " x " << image.height << ", " << keyed
           << " key pixels\n";
    return;
  }
  // This check is case-insensitive, as EndsWith is.
  if (!EndsWith(command.input, ".btm")) throw FileError(command.input, "neither a PNG file nor a .btm picture");
  // The bytes are moved because they are not used again here.
  const RgbaImage image = BtmToPicture(std::move(bytes), command.transparent, command.input);
  const std::string output = command.output.empty() ? WithExtension(command.input, ".png") : command.output;
  WritePng(output, image);
  report << output << ": " << image.width << " x " << image.height << "\n";
}

void RunFontCommand(const FontCommand& command, std::ostream& report) {
  const auto page = ParseCodePage(command.codePage);
  if (!page) throw CToolError("--codepage: '" + command.codePage + "' is not cp437 or latin1");
  // FONT_TEXT_GLYPHS and FONT_ALL_GLYPHS are the only accepted cell counts, 224 and 256 in the
  // message.
  if (command.cells != FONT_TEXT_GLYPHS && command.cells != FONT_ALL_GLYPHS) {
    throw CToolError("--cells: a font has 224 or 256 cells");
  }
  FontColours colours;
  // The ink is split at its first comma, as in "#000000,#808080" for a top-to-bottom gradient.
  // Without a comma, the bottom equals the top.
  const size_t comma = command.ink.find(',');
  colours.inkTop = ColourOption("--ink", command.ink.substr(0, comma));
  colours.inkBottom = comma == std::string::npos ? colours.inkTop
                                                 : ColourOption("--ink", command.ink.substr(comma + 1));
  // Empty or "none" leaves the background unset, so the background stays 0.
  if (!command.background.empty() && command.background != "none") {
    colours.background = ColourOption("--background", command.background);
  }
  colours.paper = ColourOption("--paper", command.paper);
  // Ranges are checked before any file is read, so a bad number fails without doing any work.
  if (command.threshold < FONT_THRESHOLD_MIN || command.threshold > FONT_THRESHOLD_MAX) {
    throw CToolError(NumberProblem("threshold", std::to_string(command.threshold), FONT_THRESHOLD_MIN,
                                   FONT_THRESHOLD_MAX));
  }
  if (command.previewScale < FONT_PREVIEW_SCALE_MIN || command.previewScale > FONT_PREVIEW_SCALE_MAX) {
    throw CToolError(NumberProblem("preview-scale", std::to_string(command.previewScale),
                                   FONT_PREVIEW_SCALE_MIN, FONT_PREVIEW_SCALE_MAX));
  }
  colours.threshold = command.threshold;

  FontFiles files;
  // A .tdf input skips building and writing, even when -o is given. Its .tds must sit beside it
  // under the same name.
  if (EndsWith(command.input, ".tdf")) {
    // An existing pair: previewed as it stands.
    files.glyphs = ReadFileBytes(command.input);
    files.widths = ReadFileBytes(WithExtension(command.input, ".tds"));
  } else {
    FontShapes shapes;
    if (EndsWith(command.input, ".glyphs")) {
      const std::vector<uint8_t> text = ReadFileBytes(command.input);
      shapes = ParseGlyphSheet(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                               command.input, *page);
      report << command.input << ": glyph sheet\n";
    } else {
      FontRenderOptions options;
      options.codePage = *page;
      options.size = command.size;
      options.width = command.width;
      options.baseline = command.baseline;
      options.bold = command.bold;
      options.spacing = command.spacing;
      // The hinting name is mapped before rendering, so an unknown name fails before the font file
      // is opened.
      if (command.hinting == "none") options.hinting = Hinting::NONE;
      else if (command.hinting == "light") options.hinting = Hinting::LIGHT;
      else if (command.hinting == "normal") options.hinting = Hinting::NORMAL;
      else if (command.hinting == "auto") options.hinting = Hinting::AUTO;
      else if (command.hinting == "mono") options.hinting = Hinting::MONO;
      else throw CToolError("--hinting: '" + command.hinting + "' is not none, light, normal, auto or mono");
      const RenderedFont font = RenderFreeTypeFont(command.input, options);
      shapes = font.shapes;
      report << command.input << ": " << font.size << " px, baseline at row " << font.baseline
             << (font.monospaced ? ", monospaced" : "") << "\n";
      if (!font.missing.empty()) {
        report << command.input << ": " << font.missing.size()
               << " characters missing from the font, left blank:" << CharacterList(font.missing) << "\n";
      }
      if (!font.squeezed.empty()) {
        report << command.input << ": " << font.squeezed.size()
               << " glyphs narrowed or shortened to fit the cell\n";
      }
    }
    files = BuildFontFiles(shapes, colours, command.cells);
    if (!command.output.empty()) {
      // A 4-character .tdf or .tds ending is dropped, so both "out.tdf" and "out" write out.tdf
      // and out.tds.
      const std::string base = EndsWith(command.output, ".tdf") || EndsWith(command.output, ".tds")
                                   ? command.output.substr(0, command.output.size() - 4)
                                   : command.output;
      WriteFileBytes(base + ".tdf", files.glyphs);
      WriteFileBytes(base + ".tds", files.widths);
      report << base << ".tdf, " << base << ".tds: " << command.cells << " cells\n";
    } else if (command.preview.empty()) {
      throw CToolError("nothing to do: give an output (-o) or --preview");
    }
  }
  if (!command.preview.empty()) {
    // The preview is drawn over the background when one was given, otherwise over the paper.
    const RgbaImage picture = RenderFontPreview(files, colours.background.value_or(colours.paper),
                                                SampleLines(command.sample, *page), command.previewScale);
    WritePng(command.preview, picture);
    report << command.preview << ": preview\n";
  }
}

void RunScreenCommand(const ScreenCommand& command, std::ostream& report) {
  // An existing screen is shown first. If no source is given as well, the command ends there.
  if (!command.preview.empty()) {
    const std::vector<uint8_t> bytes = ReadFileBytes(command.preview);
    // Only an exact SCREEN_BYTES size is accepted.
    if (bytes.size() != size_t(SCREEN_BYTES)) {
      throw FileError(command.preview, std::to_string(bytes.size()) + " bytes; an exit screen has 4000");
    }
    report << RenderTextScreen(bytes.data(), !command.plain);
    if (command.input.empty()) return;
  }
  if (command.input.empty()) throw CToolError("nothing to do: give a source or --preview");
  const auto& a = command.attribute;
  // The attribute must be exactly two hex digits, checked before stoi. For example, "1f" gives 31.
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (a.size() != 2 || !hex(a[0]) || !hex(a[1])) {
    throw CToolError("--attribute: '" + a + "' is not two hex digits");
  }
  const uint8_t attribute = uint8_t(std::stoi(a, nullptr, 16));
  const std::vector<uint8_t> bytes = ReadFileBytes(command.input);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // ANSI input is built without the default attribute or the source name.
  const TextScreen screen = command.ansi ? BuildScreenFromAnsi(text)
                                         : BuildScreenFromMarkup(text, command.input, attribute);
  if (!command.output.empty()) {
    WriteFileBytes(command.output, screen);
    report << command.output << ": " << SCREEN_BYTES << " bytes\n";
  } else if (!command.show) {
    throw CToolError("nothing to do: give an output (-o) or --show");
  }
  if (command.show) report << RenderTextScreen(screen.data(), !command.plain);
}
