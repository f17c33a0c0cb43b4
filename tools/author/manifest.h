// The manifest of a magazine (docs/manifest.md): what goes into its pack and
// from which sources. One entry a line:
//
//   codepage latin1
//   font 1 body DejaVuSans.ttf size=11 ink=#e8dcc8
//   picture s_panel.btm pictures/panel.png
//   page mainmenu.tda pages/mainmenu.txt
//   tune music1.xm music/first.tune
//   module music5.xm music/other.xm
//   screen end_txt.ans screens/end.txt
//   file notes.txt extra/notes.txt
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "author/codepage.h"
#include "author/page_layout.h"
#include "format/pack_format.h"

struct ManifestEntry {
  enum Kind { FONT, PICTURE, PAGE, TUNE, MODULE, SCREEN, FILE };
  Kind kind = FILE;
  std::string name;   // the resource made; for a font "fontN" (its .tdf and .tds)
  int font = 0;       // FONT: 1..5
  std::string style;  // FONT: the style name that page sources use for it
  std::string source; // as written: relative to the magazine's folder (a font may name a system font)
  std::map<std::string, std::string> options;  // key=value; a bare key has the value ""
  int line = 0;
};

struct Manifest {
  std::filesystem::path folder;  // the magazine's folder: sources are relative to it
  CodePage codePage = CodePage::CP437;  // as for vetra-mag font
  std::string pack = pack::FILE_NAME;
  std::vector<ManifestEntry> entries;
};

inline constexpr const char* MANIFEST_NAME = "manifest.txt";

const char* KindName(ManifestEntry::Kind kind);

// Reads `path`: the manifest file, or a folder holding manifest.txt. Errors
// carry their line.
bool ReadManifest(const std::filesystem::path& path, Manifest& out, std::vector<Diagnostic>& errors,
                  std::filesystem::path& file);
// The same from text already read (for tests).
void ParseManifest(std::string_view text, Manifest& out, std::vector<Diagnostic>& errors);
