// The input is a magazine's manifest (docs/manifest.md), read as `build`,
// `check` and `watch` read manifest.txt. A manifest read without errors must
// hold what the build relies on: all five fonts once each, plain resource
// names of at most 12 characters made once each, a plain pack name; every
// error names a line of the text or none.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "author/manifest.h"
#include "author/tda.h"
#include "files/plain_name.h"
#include "files/shown.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Manifest manifest;
  std::vector<Diagnostic> errors;
  ParseManifest(text, manifest, errors);
  const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const Diagnostic& d : errors) {
    if (d.line < 0 || d.line > lines || d.message.empty() || Shown(std::string_view(d.message)) != d.message) __builtin_trap();
  }
  if (!errors.empty()) return 0;

  if (!PlainNameProblem(manifest.pack).empty()) __builtin_trap();
  std::set<int> fonts;
  std::set<std::string> names;
  for (const ManifestEntry& e : manifest.entries) {
    if (e.line < 1 || e.line > lines || e.source.empty()) __builtin_trap();
    if (e.kind == ManifestEntry::FONT) {
      if (e.font < 1 || e.font > FONT_COUNT || !fonts.insert(e.font).second) __builtin_trap();
      continue;
    }
    if (!PlainNameProblem(e.name).empty() || e.name.size() > size_t(NAME_LENGTH)) __builtin_trap();
    if (!names.insert(Lower(e.name)).second) __builtin_trap();
  }
  if (fonts.size() != size_t(FONT_COUNT)) __builtin_trap();
  return 0;
}
