// vetra-mag web: a built magazine published for web browsers.
#include <filesystem>
#include <iostream>
#include <memory>

#include "files/safe_read.h"
#include "files/shown.h"
#include "mag/commands.h"
#include "web/web_site.h"

// Registers the web subcommand: CLI11 fills a shared WebSiteOptions, and the callback, which holds
// that shared pointer, hands it to PublishWebSite once parsing is done; an exception from
// PublishWebSite leaves the callback for main to report.
void AddWebCommand(CLI::App& app) {
  auto options = std::make_shared<WebSiteOptions>();
  CLI::App* cmd = app.add_subcommand("web", "Publish a built magazine as a web site or one web page");
  cmd->footer(
      "Writes SITE/index.html with the web reader (vetra.js, vetra.wasm) and the magazine (the\n"
      "pack and the files of its data/ folder) under SITE/magazine: serve SITE with any static web\n"
      "server. A file of data/ whose name a web server cannot serve (not UTF-8, a control\n"
      "character) is left out, with a line naming it. With --single-file, one self-contained page\n"
      "instead (SITE/index.html, or SITE itself when it ends in .html) that opens from a double\n"
      "click, without a server.\n"
      "Beside the reader go its licences (SITE/licences.txt, or inside the single page), linked from\n"
      "the page: the reader's and its libraries', where its source is, and the magazine's own\n"
      "licence when --licence names it; without it, none is claimed for the magazine.\n"
      "The reader's switches go after a '?' in the address: index.html?/nointro.\n"
      "Without --reader, the web reader built by \"cmake --preset web\" in this source tree is used,\n"
      "else the installed one.");
  // Both positionals are required, so the callback never runs without a magazine and a site.
  cmd->add_option("magazine", options->magazine, "The built magazine: the folder that holds vetra2.dat")
      ->required();
  cmd->add_option("site", options->site, "The folder to write the site into (made when missing)")->required();
  cmd->add_option("--reader", options->reader, "The web reader's folder (vetra.js, vetra.wasm, vetra.html)");
  cmd->add_option("--licence", options->magazineLicence,
                  "A text file with the magazine's licence, as its authors give it, for the site's licences");
  cmd->add_flag("--single-file", options->singleFile, "Write one self-contained .html page");
  cmd->callback([options] {
    const WebSite site = PublishWebSite(*options);
    // Each file left out is reported on standard error, one line as PublishWebSite gives it,
    // before the success line goes to standard output, so a run that skipped files still ends with
    // status 0.
    for (const std::string& line : site.leftOut) std::cerr << line << "\n";
    // The last path in written is the one named as the published result.
    std::cout << Shown(options->magazine) << ": published as " << Shown(site.written.back()) << "\n";
  });
}
