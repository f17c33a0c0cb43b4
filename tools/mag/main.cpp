// vetra-mag: the authoring tool. Git-style subcommands; every error is one
// line on standard error and exit status 1.
#include <exception>
#include <iostream>

#include "mag/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"vetra-mag: makes what the Vetra reader reads", "vetra-mag"};
  app.set_version_flag("--version", VETRA_VERSION);
  app.require_subcommand(1);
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
    return 1;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::cerr << "vetra-mag: " << e.what() << " (see vetra-mag --help)\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "vetra-mag: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
