// The starter magazine that `vetra-mag new` writes: a source folder holding
// everything the reader asks for (manifest, panel, covers, highlights and
// pointers, fonts, contents, help and music pages, a first article in
// Markdown, four short tunes, the exit screen), drawn and composed from its
// title, so that two titles give two different magazines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct StarterOptions {
  std::filesystem::path folder;
  std::string title;
  std::string author;   // empty: "the editors"
  std::string fontDir;  // the DejaVu fonts for the drawing; empty: the standard folder
};

// Writes the folder's files through the tools' one write; the files written,
// relative to the folder. Throws CToolError (one line) when a file cannot be made.
std::vector<std::string> WriteStarterMagazine(const StarterOptions& options);

// The page and screen text, the tunes and the manifest, by path in the
// folder (what WriteStarterMagazine writes besides the pictures).
std::vector<std::pair<std::string, std::string>> StarterTexts(const StarterOptions& options);
