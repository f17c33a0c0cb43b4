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

// The longest title and author `new` takes, in characters. A long title is
// drawn smaller or on more lines on the covers and the panel; where a line
// of text holds it (the title strip, the exit screen) a shortened one
// stands, and the contents page shows it whole.
inline constexpr size_t STARTER_MOST_TITLE = 100;
inline constexpr size_t STARTER_MOST_AUTHOR = 200;

// Why these options make no magazine, in one line; empty when they do: an
// empty folder name or title; a title or author that is not UTF-8, holds a
// control character (a line break, a tab) or is longer than the limits above.
std::string StarterProblem(const StarterOptions& options);

// Writes the folder's files through the tools' one write; the files written,
// relative to the folder. Throws CUsageError for a StarterProblem, CToolError
// (one line) when a file cannot be made.
std::vector<std::string> WriteStarterMagazine(const StarterOptions& options);

// The page and screen text, the tunes and the manifest, by path in the
// folder (what WriteStarterMagazine writes besides the pictures).
std::vector<std::pair<std::string, std::string>> StarterTexts(const StarterOptions& options);
