// vetra-mag: the authoring tool. Git-style subcommands; every error is one
// line on standard error. Exit status: 0 done, 1 the magazine (or a file)
// has errors, 2 wrong usage.
#include <exception>
#include <iostream>
#include <string>

#include "lib/tool_error.h"
#include "mag/commands.h"

namespace {

// The option of a command that takes one value and was given more than once,
// as a line; empty when there is none.
std::string RepeatedOption(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    for (const CLI::Option* option : sub->get_options()) {
      if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw &&
          option->get_items_expected_max() == 1 && option->count() > 1) {
        return option->get_name() + " is given " + std::to_string(option->count()) + " times; it takes one value";
      }
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vetra-mag: makes what the Vetra reader reads", "vetra-mag"};
  app.set_version_flag("--version", VETRA_VERSION);
  app.require_subcommand(1);
  // An option that takes one value is refused when it is given again (the
  // last one is never kept in silence): set here once, and every command's
  // options take it from the application.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  app.footer(
      "Exit status, for every command:\n"
      "  0  done\n"
      "  1  the magazine or a file has errors (each named on standard error, with its line)\n"
      "  2  wrong usage: an unknown command or option, a missing argument, a folder that\n"
      "     must be empty and is not\n"
      "Start a magazine with:  vetra-mag new DIR --title \"TITLE\"  (docs/first-magazine.md)");
  for (auto add : COMMANDS) add(app);
  // CLI11 would call an unknown word a missing subcommand; name it instead.
  auto known = [&app](const char* word) {
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
      if (sub->check_name(word)) return true;
    }
    return false;
  };
  if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
    std::cerr << "vetra-mag: unknown command \"" << argv[1] << "\" (see vetra-mag --help)\n";
    return TOOL_WRONG_USAGE;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    const std::string repeated = RepeatedOption(app);
    std::cerr << "vetra-mag: " << (repeated.empty() ? std::string(e.what()) : repeated) << " (see vetra-mag --help)\n";
    return TOOL_WRONG_USAGE;
  } catch (const CUsageError& e) {
    std::cerr << "vetra-mag: " << e.what() << " (see vetra-mag --help)\n";
    return TOOL_WRONG_USAGE;
  } catch (const std::exception& e) {
    std::cerr << "vetra-mag: " << e.what() << "\n";
    return TOOL_FAILED;
  }
  return TOOL_DONE;
}
