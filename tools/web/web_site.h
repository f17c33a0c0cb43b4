// A built magazine published for web browsers: the web reader's files and the
// magazine as a static site, or as one self-contained page that opens from a
// file without a server.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct WebSiteOptions {
  std::filesystem::path magazine;  // the folder that holds the pack (and data/), or the pack
  std::filesystem::path site;      // the site's folder; with singleFile, a .html file or a folder
  std::filesystem::path reader;    // the web reader's folder; empty: the built or installed one
  std::filesystem::path magazineLicence;  // the magazine's licence as its authors give it; empty: none
  bool singleFile = false;
};

// The folders where a web reader is looked for when none is given: the one the
// `web` preset builds in this source tree, then the installed one.
std::vector<std::filesystem::path> WebReaderPlaces();

struct WebSite {
  std::vector<std::filesystem::path> written;  // the files written, the page last
  // One line for each file of data/ left out because a web server could not
  // serve its name to the page (not UTF-8, a control character, a separator),
  // the name shown escaped.
  std::vector<std::string> leftOut;
};

// Publishes the magazine, with the licences of the reader, its libraries and
// (when given) the magazine beside it. CToolError (one line naming the file)
// when the reader, the pack or the magazine's licence is missing or the site
// cannot be written.
WebSite PublishWebSite(const WebSiteOptions& options);
