// vetra-mag page: a page source into a page file.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "author/markdown.h"
#include "files/shown.h"
#include "format/picture.h"
#include "files/safe_read.h"
#include "files/plain_name.h"
#include "files/safe_write.h"
#include "lib/number.h"
#include "lib/tool_error.h"
#include "mag/commands.h"

namespace fs = std::filesystem;

namespace {

// Holds the option values; pictures and styles may be given more than once.
struct PageCommand {
  fs::path source;
  fs::path output;
  fs::path fonts;
  std::string codePage = "cp437";
  std::vector<fs::path> pictures;
  std::vector<std::string> styles;
};

void RunPage(const PageCommand& command) {
  // An empty result means the code page name is not known.
  auto codePage = ParseCodePage(command.codePage);
  if (!codePage) throw CToolError("--codepage takes latin1 or cp437, not " + command.codePage);
  CFontSet fonts;
  std::string error;
  if (!fonts.LoadFolder(command.fonts, error)) throw CToolError(error);

  PageOptions options;
  options.codePage = *codePage;
  options.fonts = &fonts;
  // Each --style is split at its first '='. The name is what comes before it, and the rest must be
  // a whole number from 1 to FONT_COUNT. For example, quote=3 sets styles["quote"] = 3, while =3,
  // quote and quote=0 are all refused. A later --style with the same name overrides an earlier
  // one.
  for (const std::string& s : command.styles) {
    size_t eq = s.find('=');
    std::optional<int> font =
        eq == std::string::npos ? std::nullopt : ReadWholeNumber(std::string_view(s).substr(eq + 1), 1, FONT_COUNT);
    if (eq == 0 || !font) throw CToolError("--style takes NAME=FONT, FONT 1 to 5: " + Shown(std::string_view(s)));
    options.styles[s.substr(0, eq)] = *font;
  }
  fs::path output = command.output;
  // With no -o, the source's extension is swapped, so pages/intro.md gives pages/intro.tda.
  if (output.empty()) output = fs::path(command.source).replace_extension(".tda");
  options.selfName = output.filename().string();
  // The lambda captures command and the rest by reference, so it may only be called while RunPage
  // is running. It is called only through CompilePageSource below.
  options.pictureSize = [&](const std::string& name, int& w, int& h) {
    // Because only a name that passes PlainNameProblem gets past this point, dir / name is a file
    // directly inside dir.
    if (!PlainNameProblem(name).empty()) return false;  // only files in the folders given
    // The folders are searched in the order given. The first one holding a regular file of that
    // name decides the result, even when its header fails to load; later folders are not tried
    // then.
    for (const fs::path& dir : command.pictures) {
      std::error_code ec;
      if (!fs::is_regular_file(dir / name, ec)) continue;
      std::vector<uint8_t> bytes = ReadFileBytes(dir / name);
      PictureHeader size;
      if (!LoadPictureHeader(bytes, size)) return false;
      w = size.width;
      h = size.height;
      return true;
    }
    return false;
  };

  // The source's bytes are handed to the compiler as chars without copying. A .md name selects
  // Markdown, and any other name selects page markup.
  std::vector<uint8_t> text = ReadPageSource(command.source);
  PageSourceResult compiled = CompilePageSource(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), IsMarkdownSource(command.source),
      options);
  // Warnings are printed whether or not the page compiled.
  for (const std::string& w : compiled.warnings) std::cerr << Shown(command.source) << ": warning: " << w << '\n';
  const PageResult& result = compiled.page;
  // When there are errors, each diagnostic goes to std::cerr and nothing is written, so an older
  // .tda is left as it was.
  if (!result.Ok()) {
    for (const Diagnostic& d : result.errors) std::cerr << FormatDiagnostic(Shown(command.source), d) << '\n';
    throw CToolError(Shown(command.source) + ": " + std::to_string(result.errors.size()) +
                     " error(s); nothing written");
  }
  WriteFileBytes(output, WriteTda(result.file));
  size_t links = 0;
  // The count of links is summed over every page of the file, for the summary line.
  for (const TdaPage& p : result.file.pages) links += p.links.size();
  std::cout << Shown(output) << ": " << result.file.pages.size() << " page(s), " << links << " link(s), "
            << result.pictures.size() << " picture(s)\n";
}

}  // namespace

void AddPageCommand(CLI::App& app) {
  auto command = std::make_shared<PageCommand>();
  CLI::App* cmd = app.add_subcommand("page", "Compile a page source into a page file (.tda)");
  cmd->footer(
      "A source named .md is Markdown (CommonMark), set page after page as long as it\n"
      "runs; any other is page markup. Both are described in docs/pages.md. Paragraphs are\n"
      "wrapped with the advances of the fonts in --fonts (font1.tds .. font5.tds); errors\n"
      "are printed as source:line: message.");
  cmd->add_option("source", command->source, "The page source (UTF-8 text: page markup, or Markdown named .md)")->required();
  cmd->add_option("-o,--output", command->output, "The page file to write (default: the source's name with .tda)");
  cmd->add_option("--fonts", command->fonts, "The folder holding font1.tds .. font5.tds")->required();
  cmd->add_option("--codepage", command->codePage, "cp437 or latin1: the fonts' code page (default cp437, as for vetra-mag font)");
  cmd->add_option("--pictures", command->pictures, "A folder of .btm pictures to check placements against");
  cmd->add_option("--style", command->styles, "NAME=FONT: add or change a style name");
  cmd->callback([command] { RunPage(*command); });
}
