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

// Publishes the magazine, with the licences of the reader, its libraries and
// (when given) the magazine beside it; answers the files written, the page
// last. CToolError (one line naming the file) when the reader, the pack or the
// magazine's licence is missing or the site cannot be written.
std::vector<std::filesystem::path> PublishWebSite(const WebSiteOptions& options);
