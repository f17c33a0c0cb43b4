// vetra-mag image: PNG pictures to .btm and back.
#include <iostream>
#include <memory>

#include "convert/commands.h"
#include "mag/commands.h"

void AddImageCommand(CLI::App& app) {
  // The shared ImageCommand outlives this function, so the fields bound here are still there when
  // the callback runs.
  auto command = std::make_shared<ImageCommand>();
  CLI::App* cmd = app.add_subcommand("image", "Convert a PNG picture to .btm, or a .btm picture to PNG");
  cmd->add_option("input", command->input, "A PNG picture, or a .btm picture")->required();
  cmd->add_option("-o,--output", command->output,
                  "The picture to write (default: the input's name with .btm or .png)");
  // --key, --matte and --no-dither only act on a PNG input, and --transparent only on a .btm one.
  // All four are accepted in either direction, and which ones matter depends on the input's kind.
  cmd->add_option("--key", command->key, "PNG to .btm: pixels of this colour (#rrggbb) become the key 0");
  cmd->add_option("--matte", command->matte,
                  "PNG to .btm: blend partly transparent pixels over this colour (#rrggbb)");
  cmd->add_flag("--no-dither", command->noDither, "PNG to .btm: round each pixel on its own");
  cmd->add_flag("--transparent", command->transparent, ".btm to PNG: the key 0 becomes transparent, not black");
  cmd->footer(
      "Colours are rounded to 5:6:5 with error diffusion. Pixels under 50% alpha become the key 0;\n"
      "no other pixel does: one that would round to 0 becomes the darkest green or blue step.");
  // RunImageCommand does the conversion and prints to std::cout; nothing is checked here beyond
  // what CLI11 requires.
  cmd->callback([command] { RunImageCommand(*command, std::cout); });
}
