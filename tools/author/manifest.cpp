/*
 * Parses a magazine manifest into entries, one a line. ReadManifest reads the file, or
 * manifest.txt in a folder, and sets the folder that sources are relative to. ParseManifest strips
 * comments, handles codepage and pack lines itself, and otherwise looks up the first word in the
 * kinds table to learn which options the entry takes. Each resource name is claimed so that
 * duplicates are reported, and all five fonts must be given. Errors carry their line, or 0 for the
 * whole file.
 */
#include "author/manifest.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "author/tda.h"
#include "files/safe_read.h"
#include "files/plain_name.h"
#include "files/shown.h"

namespace {

struct KindInfo {
  const char* word;
  ManifestEntry::Kind kind;
  std::set<std::string> options;  // the keys it takes
};

const std::vector<KindInfo>& Kinds() {
  // Built once on first use and shared by KindName and ParseManifest.
  static const std::vector<KindInfo> kinds = {
      {"font", ManifestEntry::FONT,
       {"size", "width", "baseline", "bold", "spacing", "hinting", "ink", "background", "paper",
        "threshold", "cells"}},
      {"picture", ManifestEntry::PICTURE, {"key", "matte", "nodither"}},
      {"page", ManifestEntry::PAGE, {}},
      {"tune", ManifestEntry::TUNE, {}},
      {"module", ManifestEntry::MODULE, {}},
      {"screen", ManifestEntry::SCREEN, {"ansi", "attribute"}},
      {"file", ManifestEntry::FILE, {}},
  };
  return kinds;
}

// Only ASCII letters are folded; every other byte stays as it is.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// A resource name is also a file name: in the build folder, in data/ and on
// unpacking.
std::string NameProblem(const std::string& name) {
  if (std::string problem = PlainNameProblem(name); !problem.empty()) return problem;
  if (name.size() > size_t(NAME_LENGTH)) return "'" + name + "' is longer than 12 characters";
  return {};
}

}  // namespace

const char* KindName(ManifestEntry::Kind kind) {
  for (const KindInfo& k : Kinds()) {
    if (k.kind == kind) return k.word;
  }
  return "?";
}

void ParseManifest(std::string_view text, Manifest& out, std::vector<Diagnostic>& errors) {
  // before marks where this call's errors start, so that only they are escaped at the end and
  // earlier diagnostics in errors are left as they are.
  const size_t before = errors.size();
  std::istringstream in{std::string(text)};
  std::string raw;
  int line = 0;
  std::map<std::string, int> names;  // lower-case resource name -> line
  bool fonts[FONT_COUNT + 1] = {};
  auto claim = [&](const std::string& name, int at) {
    // Names clash when their first 12 characters match, ignoring ASCII case: Page.tda and page.TDA
    // collide, and the error cites the line that made the name first.
    auto [it, fresh] = names.emplace(Lower(name.substr(0, 12)), at);
    if (!fresh) errors.push_back({at, name + " is already made on line " + std::to_string(it->second)});
  };
  while (std::getline(in, raw)) {
    ++line;
    size_t hash = raw.find('#');
    // A comment starts with '#' at the line's start or after a space, so
    // that colours such as ink=#e8dcc8 stay.
    while (hash != std::string::npos && hash > 0 && raw[hash - 1] != ' ' && raw[hash - 1] != '\t') {
      // For "ink=#e8dcc8 # note", the first '#' follows '=' and is passed over; the second follows
      // a space and cuts the line.
      hash = raw.find('#', hash + 1);
    }
    std::vector<std::string> words = Split(hash == std::string::npos ? raw : raw.substr(0, hash));
    if (words.empty()) continue;
    const std::string& word = words[0];
    if (word == "codepage") {
      auto page = words.size() == 2 ? ParseCodePage(words[1]) : std::nullopt;
      if (!page) errors.push_back({line, "codepage takes latin1 or cp437"});
      else out.codePage = *page;
      continue;
    }
    if (word == "pack") {
      if (words.size() != 2) {
        errors.push_back({line, "pack takes the pack's file name"});
      } else if (std::string problem = PlainNameProblem(words[1]); !problem.empty()) {
        // The pack goes into the output folder and nowhere else.
        errors.push_back({line, "the pack's name: " + problem + "; it is a file name in the output folder"});
      } else {
        out.pack = words[1];
      }
      continue;
    }
    auto kind = std::find_if(Kinds().begin(), Kinds().end(), [&](const KindInfo& k) { return k.word == word; });
    if (kind == Kinds().end()) {
      errors.push_back({line, "unknown entry '" + word +
                                  "' (entries: codepage, pack, font, picture, page, tune, module, screen, file)"});
      continue;
    }
    ManifestEntry entry;
    entry.kind = kind->kind;
    entry.line = line;
    size_t next = 1;
    if (entry.kind == ManifestEntry::FONT) {
      // Only a single digit counts as a number: "12" or "x" gives 0 and fails the check below.
      int number = words.size() > 1 && words[1].size() == 1 ? words[1][0] - '0' : 0;
      if (words.size() < 4 || number < 1 || number > FONT_COUNT) {
        errors.push_back({line, "a font is written: font NUMBER STYLE SOURCE [options], NUMBER 1 to 5"});
        continue;
      }
      // A repeated font is reported but still parsed and kept.
      if (fonts[number]) errors.push_back({line, "font " + words[1] + " is given twice"});
      fonts[number] = true;
      entry.font = number;
      entry.name = "font" + words[1];
      entry.style = words[2];
      entry.source = words[3];
      next = 4;
      if (entry.source.rfind("family=", 0) == 0) {
        // A family and a style may be several words: "family=DejaVu Sans style=Bold".
        while (next < words.size() && (words[next].find('=') == std::string::npos ||
                                       words[next].rfind("style=", 0) == 0)) {
          entry.source += " " + words[next++];
        }
      }
      claim(entry.name + ".tdf", line);
      claim(entry.name + ".tds", line);
    } else {
      if (words.size() < 3) {
        errors.push_back({line, std::string("a ") + kind->word + " is written: " + kind->word +
                                    " NAME SOURCE [options]"});
        continue;
      }
      entry.name = words[1];
      entry.source = words[2];
      // A bad name is reported, yet the name is still claimed and the entry kept.
      std::string problem = NameProblem(entry.name);
      if (!problem.empty()) errors.push_back({line, "the resource name: " + problem});
      claim(entry.name, line);
      next = 3;
    }
    for (size_t i = next; i < words.size(); ++i) {
      size_t eq = words[i].find('=');
      std::string key = words[i].substr(0, eq);
      std::string value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
      // An unknown key is reported with the kind's keys in std::set order and then dropped; a bare
      // word such as nodither is the key, with the value "".
      if (!kind->options.count(key)) {
        std::string known;
        for (const std::string& k : kind->options) known += (known.empty() ? "" : ", ") + k;
        errors.push_back({line, "a " + std::string(kind->word) + " takes no option '" + key + "'" +
                                    (known.empty() ? "" : " (options: " + known + ")")});
        continue;
      }
      entry.options[key] = value;
    }
    out.entries.push_back(std::move(entry));
  }
  for (int f = 1; f <= FONT_COUNT; ++f) {
    if (!fonts[f]) errors.push_back({0, "font " + std::to_string(f) + " is not given (the reader needs all five)"});
  }
  // The messages quote the text's words: shown escaped, so that each stays
  // one line.
  for (size_t i = before; i < errors.size(); ++i) errors[i].message = Shown(std::string_view(errors[i].message));
}

bool ReadManifest(const std::filesystem::path& path, Manifest& out, std::vector<Diagnostic>& errors,
                  std::filesystem::path& file) {
  std::error_code ec;
  // When the path's type cannot be read, ec keeps the error from throwing and the path is taken as
  // the file itself.
  file = std::filesystem::is_directory(path, ec) ? path / MANIFEST_NAME : path;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const std::exception& x) {
    // The message names the file, as the diagnostic will: keep its cause.
    std::string why = x.what();
    const std::string prefix = Shown(file) + ": ";
    if (why.starts_with(prefix)) why.erase(0, prefix.size());
    errors.push_back({0, "cannot read the manifest: " + why});
    return false;
  }
  // out is reset only after the read succeeds, so a failed read leaves it as it was.
  out = Manifest{};
  out.folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  ParseManifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out, errors);
  // This is true only when errors also held nothing on entry.
  return errors.empty();
}
