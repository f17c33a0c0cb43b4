/*
 * Finds the font file that a manifest's family source names, through fontconfig. FindFontFamily
 * splits the source into a family and a style, opens a fontconfig session for this one search, and
 * builds a pattern asking for a scalable font of that family and style. It takes fontconfig's best
 * match only when the match's family, and its style when one was asked for, equal the ones asked
 * for, ignoring case. The patterns are unique_ptrs declared after the session, so they are
 * destroyed before FcFini runs.
 */
#include "author/font_family.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <memory>

namespace {

struct CPatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using CPattern = std::unique_ptr<FcPattern, CPatternFree>;

// fontconfig's configuration, loaded for one search and given back after it,
// so that a long-running tool keeps nothing of it between searches.
struct CFontconfigSession {
  // started stays false when FcInit fails, and then the destructor does not call FcFini.
  bool started = FcInit() == FcTrue;
  ~CFontconfigSession() {
    if (started) FcFini();
  }
};

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// "family=DejaVu Sans style=Bold" into its family and its style.
void SplitSource(const std::string& source, std::string& family, std::string& style) {
  const size_t at = source.find(" style=");
  // The 7 skips the "family=" that the source is assumed to start with; for "family=DejaVu Sans
  // style=Bold", at is 18, so the family is "DejaVu Sans" and the style is "Bold".
  family = Trimmed(source.substr(7, at == std::string::npos ? std::string::npos : at - 7));
  style = at == std::string::npos ? "" : Trimmed(source.substr(at + 7));
}

std::string Property(FcPattern* p, const char* name) {
  FcChar8* value = nullptr;
  // A missing property or a null value gives an empty string, which then fails the name
  // comparisons and the file check below.
  if (FcPatternGetString(p, name, 0, &value) != FcResultMatch || value == nullptr) return {};
  return reinterpret_cast<const char*>(value);
}

}  // namespace

bool IsFontFamily(const std::string& source) { return source.rfind("family=", 0) == 0; }

std::filesystem::path FindFontFamily(const std::string& source, std::string& error) {
  std::string family, style;
  SplitSource(source, family, style);
  const std::string asked = "the font family '" + family + "'" + (style.empty() ? "" : " in style '" + style + "'");
  if (family.empty()) {
    error = "family= needs a family name, such as family=DejaVu Sans";
    return {};
  }
  CFontconfigSession session;  // outlives the patterns below
  if (!session.started) {
    error = "fontconfig could not be started to find " + asked;
    return {};
  }
  CPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty()) FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Configuration and default substitution fill the pattern with the system's aliases and
  // defaults, which FcFontMatch needs before it can match.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  CPattern match(FcFontMatch(nullptr, pattern.get(), &result));
  // fontconfig always offers some font; only the family and style asked for will do.
  if (!match || strcasecmp(Property(match.get(), FC_FAMILY).c_str(), family.c_str()) != 0) {
    error = asked + " is not installed (fc-list shows the families that are)";
    return {};
  }
  if (!style.empty() && strcasecmp(Property(match.get(), FC_STYLE).c_str(), style.c_str()) != 0) {
    error = "the font family '" + family + "' has no style '" + style + "' (fc-list shows its styles)";
    return {};
  }
  const std::string file = Property(match.get(), FC_FILE);
  if (file.empty()) {
    error = asked + " has no file";
    return {};
  }
  return file;
}
