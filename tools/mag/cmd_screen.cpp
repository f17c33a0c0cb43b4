// vetra-mag screen: the 80 x 25 exit text screen from markup text or ANSI
// art, and a look at one on the terminal.
#include <iostream>
#include <memory>

#include "convert/commands.h"
#include "mag/commands.h"

// Registers the screen subcommand: every option writes into one shared ScreenCommand, and the
// callback holds that shared pointer, so the fields CLI11 fills are still alive when
// RunScreenCommand reads them after parsing.
void AddScreenCommand(CLI::App& app) {
  auto command = std::make_shared<ScreenCommand>();
  // 4,000 bytes is 80 columns by 25 rows at two bytes a cell.
  CLI::App* cmd = app.add_subcommand("screen", "Make the 4,000-byte exit screen (end_txt.ans), or show one");
  cmd->add_option("input", command->input, "Markup text (UTF-8), or ANSI art with --ansi");
  cmd->add_option("-o,--output", command->output, "The exit screen to write");
  cmd->add_flag("--ansi", command->ansi, "The input is ANSI art (CP437 with escape sequences)");
  // capture_default_str shows the attribute's starting value in --help.
  cmd->add_option("--attribute", command->attribute, "Default colours as two hex digits (background, text)")
      ->capture_default_str();
  cmd->add_option("--preview", command->preview, "Show this 4,000-byte screen on the terminal");
  cmd->add_flag("--show", command->show, "Show the screen built from the input");
  cmd->add_flag("--plain", command->plain, "Show without colours");
  cmd->footer("Markup and ANSI art: docs/exit-screen.md.");
  cmd->callback([command] { RunScreenCommand(*command, std::cout); });
}
