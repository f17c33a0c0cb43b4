/*
 * Checks a magazine, read from a pack or from a data folder, for what its reader would trip over,
 * and gathers findings into a CheckReport. CheckMagazine opens a CResourceReader and runs a
 * CChecker. Its Run checks the named resources, fonts, fixed pictures, music modules and exit
 * screen, then walks page files. A page file is queued the first time PageFileOf reads it and is
 * checked from the queue, starting from four start files, with the unreached files last. Findings
 * carry a picture or link index so AttachSources can turn them into source lines through the
 * build's .lines maps.
 */
#include "author/check.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "author/build.h"
#include "author/resource_reader.h"
#include "files/safe_read.h"
#include "files/plain_name.h"
#include "author/tda.h"
#include "format/byte_reader.h"
#include "format/exit_screen.h"
#include "format/picture.h"
#include "format/required_resources.h"
#include "format/xm_header.h"
#include "lib/number.h"

namespace {

// Lower-cases ASCII letters only; other bytes pass through unchanged.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return s;
}

// The size of a picture, when its bytes hold the whole of it.
bool PictureSize(const std::vector<uint8_t>& bytes, int& width, int& height, std::string& why) {
  PictureHeader header;
  // A header that cannot be loaded is reported as too short, with the byte count.
  if (!LoadPictureHeader(bytes, header)) {
    why = "is too short for a picture (" + std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  width = header.width;
  height = header.height;
  size_t need = PictureBytes(header.width, header.height);
  if (width == 0 || height == 0) {
    why = "is an empty picture (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    return false;
  }
  // Bytes beyond `need` are accepted; only a shortfall is a finding.
  if (bytes.size() < need) {
    why = "is cut short: a " + std::to_string(width) + " x " + std::to_string(height) +
          " picture takes " + std::to_string(need) + " bytes, it has " + std::to_string(bytes.size());
    return false;
  }
  return true;
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return CByteReader(b).U16(int64_t(at)); }

// Holds the state of one check run over one reader. Font widths from CheckFonts must be loaded
// before any text is measured, so Run calls CheckFonts before it visits pages.
class CChecker {
 public:
  CChecker(CResourceReader& reader, CheckReport& report) : reader(reader), report(report) {}

  void Run();

 private:
  // Page 0 means the finding is about the file as a whole.
  void Find(const std::string& file, int page, std::string message) {
    report.findings.push_back({file, page, std::move(message)});
  }
  const std::vector<uint8_t>* Need(const std::string& name, const std::string& file, int page,
                                   const std::string& what);
  void CheckFonts();
  void CheckPictures();
  void CheckModule(const std::string& name, const std::string& file, int page);
  void CheckPageFile(const std::string& name);
  void CheckPage(const std::string& file, const TdaPage& page);
  void CheckPicture(const std::string& file, int n, const TdaPicture& picture);
  void CheckLink(const std::string& file, int n, const TdaLink& link);
  const TdaFile* PageFileOf(const std::string& name);

  CResourceReader& reader;
  CheckReport& report;
  CFontSet fonts;
  // Copies of each font's glyph file, indexed by font number minus one.
  std::vector<uint8_t> glyphFiles[FONT_COUNT];
  // Cleared when any font's .tdf or .tds is absent; every text-width check is then skipped.
  bool fontsUsable = true;
  // Keyed by the lower-cased first 12 characters of a name. An empty optional marks a name that is
  // absent or failed to read, so it is never read or reported again.
  std::map<std::string, std::optional<TdaFile>> pageFiles;  // by lower-case name
  // Page files read but not yet checked, in the order they were first reached.
  std::deque<std::string> toVisit;
  std::set<std::string> modulesChecked;
};

const std::vector<uint8_t>* CChecker::Need(const std::string& name, const std::string& file, int page,
                                           const std::string& what) {
  // Reports an absent resource against the page that needs it, not against the resource's own
  // name.
  const std::vector<uint8_t>* bytes = reader.Get(name);
  if (bytes == nullptr) Find(file, page, what + " " + name + " is missing");
  return bytes;
}

void CChecker::CheckFonts() {
  // Fonts are numbered from 1; glyphFiles is indexed from 0.
  for (int f = 1; f <= FONT_COUNT; ++f) {
    std::string tdf = "font" + std::to_string(f) + ".tdf";
    std::string tds = "font" + std::to_string(f) + ".tds";
    const std::vector<uint8_t>* glyphs = reader.Get(tdf);
    const std::vector<uint8_t>* widths = reader.Get(tds);
    // An absent pair adds no finding here; it only turns the text checks off.
    if (glyphs == nullptr || widths == nullptr) {
      fontsUsable = false;
      continue;
    }
    // The two files must agree on the glyphs they hold.
    size_t cells = glyphs->size() / GLYPH_BYTES;
    if (glyphs->size() % GLYPH_BYTES != 0) {
      Find(tdf, 0, "is " + std::to_string(glyphs->size()) + " bytes, not a whole number of 260-byte cells");
    }
    if (cells < widths->size()) {
      Find(tdf, 0, "holds " + std::to_string(cells) + " glyph cells, but " + tds + " gives " +
                       std::to_string(widths->size()) + " advances");
    }
    // The widths are cut to the cell count, so in the example above only 4 advances are used and
    // no code gets a width without a glyph.
    std::vector<uint8_t> usable(widths->begin(), widths->begin() + long(std::min(cells, widths->size())));
    fonts.SetWidths(f, usable);
    glyphFiles[f - 1] = *glyphs;
  }
}

void CChecker::CheckPictures() {
  for (const RequiredResource& r : REQUIRED_RESOURCES) {
    std::string name = r.name;
    // Only .btm resources are sized here; absent ones were already reported by Run.
    if (!HasExtension(name, ".btm")) continue;
    const std::vector<uint8_t>* bytes = reader.Get(name);
    if (bytes == nullptr) continue;
    int w, h;
    std::string why;
    if (!PictureSize(*bytes, w, h, why)) Find(name, 0, why);
  }
}

std::string ModuleProblemOf(const std::vector<uint8_t>& b) {
  xm::Header header;
  // An empty string means the module is sound; callers test for empty.
  switch (xm::CheckHeader(b, header)) {
    case xm::HeaderProblem::NONE:
      return {};
    case xm::HeaderProblem::SHORT:
      return "is too short for an XM module (" + std::to_string(b.size()) + " bytes)";
    case xm::HeaderProblem::SIGNATURE:
      return "does not begin with \"" + std::string(xm::SIGNATURE) + "\"";
    case xm::HeaderProblem::MARKER:
      return "has no 0x1A at byte " + std::to_string(xm::MARKER_OFFSET);
    case xm::HeaderProblem::VERSION: {
      char v[8];
      // The version is printed as four hex digits, so 0x0103 reads "0103".
      std::snprintf(v, sizeof v, "%04X", unsigned(header.version));
      return std::string("is of XM version ") + v + "; the loader takes 0104 and later";
    }
    case xm::HeaderProblem::NO_INSTRUMENTS:
      return "has no instruments";
  }
  return {};
}

void CChecker::CheckModule(const std::string& name, const std::string& file, int page) {
  // Each module is checked once per run, case-insensitively, so a module that is absent or faulty
  // is reported once, on the first page that links to it.
  if (!modulesChecked.insert(Lower(name)).second) return;
  const std::vector<uint8_t>* bytes = reader.Get(name);
  if (bytes == nullptr) {
    Find(file, page, "the module " + name + " is missing");
    return;
  }
  std::string problem = ModuleProblemOf(*bytes);
  // A faulty module is reported against its own file, not the linking page.
  if (!problem.empty()) Find(name, 0, problem + ": the music loader refuses it");
}

const TdaFile* CChecker::PageFileOf(const std::string& name) {
  // Names that match in their first 12 characters, in any case, are treated as the same page file.
  std::string key = Lower(name.substr(0, 12));
  auto found = pageFiles.find(key);
  // A cached failure returns null again without adding findings.
  if (found != pageFiles.end()) return found->second ? &*found->second : nullptr;
  std::optional<TdaFile> file;
  const std::vector<uint8_t>* bytes = reader.Get(name);
  std::vector<std::string> problems;
  if (bytes != nullptr) {
    TdaFile read;
    // Read problems are reported once, when the file is first read. The name is queued even when
    // ReadTda fails; CheckPageFile then gets null and stops.
    if (ReadTda(*bytes, read, problems)) file = std::move(read);
    for (const std::string& p : problems) Find(name, 0, p);
    toVisit.push_back(name);
  }
  // The slot is filled even for an absent name, so later lookups take the cached path.
  auto& slot = pageFiles[key];
  slot = std::move(file);
  return slot ? &*slot : nullptr;
}

void CChecker::CheckPage(const std::string& file, const TdaPage& page) {
  ++report.pagesChecked;
  const int n = page.number;
  // Text, drawn as the page view draws it.
  if (fontsUsable) {
    bool below = false, uncovered = false;
    int wideLine = -1, reach = 0;  // the first line past column 639, and how far it goes
    for (const PlacedGlyph& g : PlaceText(page.text, fonts)) {
      // Lines are counted from 0; only the first glyph past the last shown line is reported.
      if (g.line >= MAX_LINES && !below) {
        below = true;
        Find(file, n, "text runs onto line " + std::to_string(g.line + 1) + "; a page shows 24");
      }
      int right = g.x + GLYPH_WIDTH - 1;
      // Only the first line that passes column 639 is tracked. `reach` is the rightmost glyph edge
      // on that line, and later wide lines add nothing.
      if (g.line < MAX_LINES && right > PAGE_WIDTH - 1 && (wideLine < 0 || wideLine == g.line)) {
        wideLine = g.line;
        reach = std::max(reach, right);
      }
      // A negative advance marks a byte the font has no glyph for; it is reported once per page.
      if (g.advance < 0 && !uncovered) {
        uncovered = true;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(g.code));
        Find(file, n, std::string("text uses byte ") + hex + ", which font " + std::to_string(g.font) +
                          " has no glyph for");
      }
    }
    if (wideLine >= 0) {
      Find(file, n, "text on line " + std::to_string(wideLine + 1) + " reaches column " + std::to_string(reach) +
                        "; the page ends at 639");
    }
  }
  for (size_t k = 0; k < page.pictures.size(); ++k) {
    const TdaPicture& p = page.pictures[k];
    const size_t before = report.findings.size();
    CheckPicture(file, n, p);
    // New findings against this page file get the picture's index, so AttachSources can pick its
    // "picture N K" line. Findings against the picture's own file stay untagged.
    for (size_t i = before; i < report.findings.size(); ++i) {
      if (report.findings[i].file == file) report.findings[i].picture = int(k);
    }
  }
  // The excess is reported, but every link is still checked below.
  if (page.links.size() > size_t(PAGE_LINK_COUNT)) {
    Find(file, n, std::to_string(page.links.size()) + " links; the reader takes the first 40");
  }
  for (size_t k = 0; k < page.links.size(); ++k) {
    const size_t before = report.findings.size();
    CheckLink(file, n, page.links[k]);
    for (size_t i = before; i < report.findings.size(); ++i) {
      if (report.findings[i].file == file) report.findings[i].link = int(k);
    }
  }
}

void CChecker::CheckPicture(const std::string& file, int n, const TdaPicture& p) {
  const std::vector<uint8_t>* bytes = Need(p.name, file, n, "the picture");
  if (bytes == nullptr) return;
  int w, h;
  std::string why;
  if (!PictureSize(*bytes, w, h, why)) {
    Find(p.name, 0, why);
    return;
  }
  // A picture's y counts from PAGE_ROW_OFFSET, and the page area is PAGE_WIDTH by PAGE_HEIGHT from
  // there.
  int top = p.y - PAGE_ROW_OFFSET;
  if (p.x < 0 || top < 0 || p.x + w > PAGE_WIDTH || top + h > PAGE_HEIGHT) {
    Find(file, n, "the picture " + p.name + " (" + std::to_string(w) + " x " + std::to_string(h) +
                      ") at column " + std::to_string(p.x) + ", row " + std::to_string(top) +
                      " reaches past the page (640 x 320)");
  }
}

void CChecker::CheckLink(const std::string& file, int n, const TdaLink& link) {
  // Page 0 marks a music link, and "silence" needs no module.
  if (link.page == 0) {
    if (link.name != "silence") CheckModule(link.name, file, n);
    return;
  }
  if (link.page < 0) {
    Find(file, n, "a link to " + link.name + " names page " + std::to_string(link.page));
    return;
  }
  const TdaFile* target = nullptr;
  // Testing presence first puts an absent target's finding on the linking page. A null from
  // PageFileOf means a read failure that PageFileOf has already reported.
  if (reader.Get(link.name) == nullptr) {
    Find(file, n, "a link leads to " + link.name + ", which is missing");
    return;
  }
  target = PageFileOf(link.name);
  if (target == nullptr) return;
  // Pages are matched by their number, not by their position in the file.
  bool found = std::any_of(target->pages.begin(), target->pages.end(),
                           [&](const TdaPage& p) { return p.number == link.page; });
  if (!found) {
    Find(file, n, "a link leads to page " + std::to_string(link.page) + " of " + link.name +
                      ", which has " + std::to_string(target->pages.size()) + " pages");
  }
}

void CChecker::CheckPageFile(const std::string& name) {
  const TdaFile* file = PageFileOf(name);
  if (file == nullptr) return;
  ++report.filesChecked;
  if (fontsUsable) {
    auto title = std::span(reinterpret_cast<const uint8_t*>(file->title.data()), file->title.size());
    int width = StringWidth(title, fonts, 1);
    if (!file->title.empty() && width > PAGE_TITLE_WIDTH) {
      Find(name, 0, "the title is " + std::to_string(width) + " pixels wide in font 1; the strip holds 410");
    }
    // Measures the page number as "count/count"; 12 pages gives "12/12".
    std::string number = std::to_string(file->pages.size()) + "/" + std::to_string(file->pages.size());
    int numberWidth = StringWidth(std::span(reinterpret_cast<const uint8_t*>(number.data()), number.size()),
                                  fonts, 1);
    if (numberWidth > PAGE_NUMBER_WIDTH) {
      Find(name, 0, "the page number " + number + " is " + std::to_string(numberWidth) +
                        " pixels wide in font 1; the strip holds 50");
    }
  }
  for (const TdaPage& page : file->pages) CheckPage(name, page);
}

void CChecker::Run() {
  // Absent required resources are reported here once; the checks after this skip them silently.
  for (const RequiredResource& r : REQUIRED_RESOURCES) {
    if (reader.Get(r.name) == nullptr) {
      Find(r.name, 0, std::string("missing: the reader asks for it by name (") + r.use + ")");
    }
  }
  CheckFonts();
  CheckPictures();
  // Only music1.xm to music4.xm that are present are checked; absent ones are not reported here.
  for (int i = 1; i <= 4; ++i) {
    std::string name = "music" + std::to_string(i) + ".xm";
    if (reader.Get(name) != nullptr) CheckModule(name, name, 0);
  }
  if (const std::vector<uint8_t>* screen = reader.Get("end_txt.ans")) {
    // A screen longer than TEXT_SCREEN_BYTES is accepted.
    if (screen->size() < size_t(TEXT_SCREEN_BYTES)) {
      Find("end_txt.ans", 0, "has " + std::to_string(screen->size()) + " bytes; the exit screen takes 4000");
    }
  }
  // Reading the start files queues each one that is present; an absent one is cached as null and
  // not queued.
  for (const char* start : {"mainmenu.tda", "help.tda", "music.tda", "quorlin.tda"}) PageFileOf(start);
  // Every page file reached from the four by links, each once.
  auto visit = [this] {
    while (!toVisit.empty()) {
      std::string name = toVisit.front();
      toVisit.pop_front();
      CheckPageFile(name);
    }
  };
  visit();
  // Then every other page file the magazine holds, which no link reaches.
  std::vector<std::string> names = reader.Names();
  // Sorting keeps the warnings for unreached files in a stable order.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Files already reached through links are skipped, matched by the same 12-character key.
    if (!HasExtension(name, ".tda") || pageFiles.count(Lower(name.substr(0, 12))) != 0) continue;
    if (reader.Get(name) == nullptr) continue;
    // The true flag makes this a warning, so ProblemCount leaves it out. Visiting the file then
    // reaches the files it links to, and those are not warned about again.
    report.findings.push_back({name, 0, "no link leads here from the contents, help, music or the editors' corner",
                               true, {}});
    PageFileOf(name);
    visit();
  }
}

}  // namespace

std::string ModuleProblem(const std::vector<uint8_t>& bytes) { return ModuleProblemOf(bytes); }

std::string FormatFinding(const CheckFinding& f) {
  // The source prefix comes from AttachSources; the page is shown only when it is above 0.
  std::string text = f.source.empty() ? "" : f.source + ": ";
  if (f.warning) text += "warning: ";
  if (f.page > 0) return text + f.file + ": page " + std::to_string(f.page) + ": " + f.message;
  return text + f.file + ": " + f.message;
}

int ProblemCount(const CheckReport& report) {
  return int(std::count_if(report.findings.begin(), report.findings.end(),
                           [](const CheckFinding& f) { return !f.warning; }));
}

// Gives each page-file finding a source prefix, and a line number when one can be found. The map
// beside each .tda in the build folder is read only once.
void AttachSources(CheckReport& report, const std::filesystem::path& buildFolder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::map<std::string, int>> maps;  // page file -> "page N" etc. -> line
  std::map<std::string, std::string> sources;
  for (CheckFinding& f : report.findings) {
    // Only names that PlainNameProblem accepts are joined onto the build folder.
    if (!HasExtension(f.file, ".tda") || PlainNameProblem(f.file) != "") continue;
    if (!maps.count(f.file)) {
      // The map entry is made before the file is read. A missing or unreadable map stays empty, is
      // not tried again, and gives its findings no source.
      std::map<std::string, int>& map = maps[f.file];
      const fs::path file = buildFolder / (f.file + SOURCE_MAP_SUFFIX);
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      std::string text;
      try {
        const std::vector<uint8_t> bytes = ReadFileBytes(file);
        text.assign(bytes.begin(), bytes.end());
      } catch (const std::exception&) {
        continue;
      }
      std::istringstream in(text);
      std::string line;
      std::getline(in, sources[f.file]);
      while (std::getline(in, line)) {
        const size_t last = line.rfind(' ');
        if (last == std::string::npos) continue;
        // A map that is not the build's (edited, damaged) gives no line rather than a wrong one.
        const std::optional<int> number =
            ReadWholeNumber(std::string_view(line).substr(last + 1), 0, std::numeric_limits<int>::max());
        if (number) map[line.substr(0, last)] = *number;
      }
    }
    const std::map<std::string, int>& map = maps[f.file];
    if (map.empty()) continue;
    const std::string page = std::to_string(std::max(f.page, 1));
    std::string key = "page " + page;
    // A picture key wins over a link key, and both win over the page key; the page's line is used
    // when the specific key is absent.
    if (f.link >= 0) key = "link " + page + " " + std::to_string(f.link);
    if (f.picture >= 0) key = "picture " + page + " " + std::to_string(f.picture);
    auto it = map.find(key);
    if (it == map.end()) it = map.find("page " + page);
    // For example, with the source "pages/a.txt", a finding on page 3, link 2, and "link 3 2"
    // mapped to 57, the source becomes "pages/a.txt:57".
    f.source = sources[f.file] + (it == map.end() || f.page == 0 ? "" : ":" + std::to_string(it->second));
  }
}

bool CheckMagazine(const std::filesystem::path& path, CheckReport& report, std::string& error) {
  CResourceReader reader;
  if (!reader.Open(path, error)) return false;
  report.source = reader.PackOpened() ? "pack " + reader.PackName() : "folder data/";
  // When a named pack cannot be opened, the check still runs, against the data folder.
  if (reader.PackNamed() && !reader.PackOpened()) {
    report.findings.push_back({reader.PackName(), 0,
                               "cannot be opened as a pack; the reader would read every name from data/"});
  }
  CChecker checker(reader, report);
  checker.Run();
  return true;
}
