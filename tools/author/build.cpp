#include "author/build.h"

#include <elf.h>
#include <link.h>
#include <strings.h>
#define XXH_INLINE_ALL  // the state type is complete only inline
#include <xxhash.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>

#include "author/check.h"
#include "format/picture.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "author/font_family.h"
#include "author/markdown.h"
#include "author/page_compiler.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* RECORD_FILE = "record.txt";
// The record's line for the check of the pack: the pack's stamp when it was
// checked without problems, and what the check counted. A colon never stands
// in a resource's name.
constexpr const char* CHECK_ID = "check:pack";

// The new pack's name beside the old one until it has passed its check.
constexpr const char* FRESH_PREFIX = ".new-";

// XXH3, 64 bits: enough to tell a changed input from an unchanged one, and
// fast enough that hashing every source and output of an unchanged magazine
// costs little next to reading them.
class CHash {
 public:
  CHash() { XXH3_64bits_reset(&state); }
  CHash& Add(std::span<const uint8_t> bytes) {
    XXH3_64bits_update(&state, bytes.data(), bytes.size());
    // The length after each part keeps "ab","c" apart from "a","bc".
    const uint64_t length = bytes.size();
    XXH3_64bits_update(&state, &length, sizeof length);
    return *this;
  }
  CHash& Add(std::string_view text) {
    return Add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  CHash& AddFile(const fs::path& file) {
    return Add(ReadFileBytes(file));
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(XXH3_64bits_digest(&state)));
    return text;
  }

 private:
  XXH3_state_t state;
};

// The linker's build id of this program (a hash of its contents that the
// linker writes into a note), as hex; empty when it has none.
std::string ProgramBuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        // The first object listed is the program itself.
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
          const uint8_t* end = at + ph.p_memsz;
          while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof note);
            const uint8_t* name = at + sizeof note;
            const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
            const uint8_t* next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > end) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              auto& text = *static_cast<std::string*>(out);
              for (uint32_t k = 0; k < note.n_descsz; ++k) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", desc[k]);
                text += hex;
              }
              return 1;
            }
            at = next;
          }
        }
        return 1;
      },
      &id);
  return id;
}

// What a changed tool changes, so that it makes everything again: the
// version and the build id that the linker baked into this binary.
const std::string& ToolHash() {
  static const std::string stamp = [] {
    std::string id = ProgramBuildId();
    return CHash().Add(VETRA_VERSION).Add(id.empty() ? __DATE__ " " __TIME__ : id).Hex();
  }();
  return stamp;
}

std::string OptionsText(const ManifestEntry& e) {
  std::string text = e.style;
  for (const auto& [key, value] : e.options) text += " " + key + "=" + value;
  return text;
}

std::string SourceMap(const fs::path& source, const PageResult& result) {
  std::ostringstream out;
  out << source.string() << '\n';
  for (size_t p = 0; p < result.sourceLines.size(); ++p) {
    const PageSourceLines& page = result.sourceLines[p];
    out << "page " << p + 1 << ' ' << page.line << '\n';
    for (size_t k = 0; k < page.links.size(); ++k) out << "link " << p + 1 << ' ' << k << ' ' << page.links[k] << '\n';
    for (size_t k = 0; k < page.pictures.size(); ++k) {
      out << "picture " << p + 1 << ' ' << k << ' ' << page.pictures[k] << '\n';
    }
  }
  return out.str();
}

// Thrown between steps when the build is asked to stop; no std::exception,
// so that no step's handler takes it for an error of its own.
struct CBuildStopped {};

class CBuild {
 public:
  CBuild(const BuildOptions& options, const BuildTools& tools, std::ostream& log, std::ostream& err)
      : options(options), tools(tools), log(log), err(err) {}
  int Run();

 private:
  // Reads the manifest and opens the build folder and its record; false
  // after reporting why not.
  bool Prepare();
  // Makes one manifest entry's resource (pages come later, in CompilePages).
  void MakeResource(const ManifestEntry& e);
  void MakeFont(const ManifestEntry& e);
  // A picture, a tune or an exit screen, through its converter.
  void MakeConverted(const ManifestEntry& e);
  // A module or a file, taken byte for byte.
  void MakeCopy(const ManifestEntry& e);
  // (resource name, file) for every resource of the pack, in manifest order.
  std::vector<std::pair<std::string, fs::path>> PackEntries() const;
  // Makes the pack unless it is up to date; false, the old pack kept, when
  // the new one fails its check.
  bool MakePack(const std::vector<std::pair<std::string, fs::path>>& entries, const fs::path& pack);
  // The made pack (at `file`, to become `pack`) as the reader reads it; false
  // after reporting problems.
  bool CheckPack(const fs::path& file, const fs::path& pack);
  // Makes `outputs` with `make` unless the record says `key` made them.
  void Step(const ManifestEntry& e, const std::string& key, const std::vector<fs::path>& outputs,
            const std::function<void()>& make);
  // Whether the record says `key` made `outputs` as they are now.
  bool UpToDate(const std::string& id, const std::string& key, const std::vector<fs::path>& outputs) const;
  // Forgets `id`, on the disk too, before its outputs are made again.
  void Forget(const std::string& id);
  fs::path Source(const ManifestEntry& e) const;
  void LoadRecord();
  void SaveRecord() const;
  bool CompilePages();
  // The page file a link in the Markdown page `from` means by `target`: the
  // manifest's page made from that source, else the name it gives.
  std::string PageFileFor(const ManifestEntry& from, const std::string& target) const;
  std::string Where(const ManifestEntry& e) const {
    return manifestFile.string() + ":" + std::to_string(e.line);
  }
  // Ends the build here when it is asked to stop.
  void StopPoint() const {
    if (options.stopRequested && options.stopRequested()) throw CBuildStopped{};
  }

  const BuildOptions& options;
  const BuildTools& tools;
  std::ostream& log;
  std::ostream& err;
  Manifest manifest;
  fs::path manifestFile;
  fs::path work;  // the build folder
  // Per resource (its first output's name): the key it was made from, and
  // each output's stamp as it was made.
  struct Made {
    std::string key;
    std::vector<std::string> stamps;
  };
  std::map<std::string, Made> record;
  int made = 0;
  int upToDate = 0;
  bool checked = false;  // the pack made in this run passed its check
  int checkedFiles = 0;  // what the last check that passed counted
  int checkedPages = 0;
};

// An output as it was made: "size:hash", or empty when it is no regular file
// or cannot be read. An output cut short or changed by hand no longer matches.
std::string Stamp(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  try {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    return std::to_string(bytes.size()) + ":" + CHash().Add(bytes).Hex();
  } catch (const std::exception&) {
    return {};
  }
}

// One line a resource: "name key stamp...".
void CBuild::LoadRecord() {
  const fs::path file = work / RECORD_FILE;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) return;
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    Made made;
    if (!(words >> name >> made.key)) continue;
    for (std::string stamp; words >> stamp;) made.stamps.push_back(stamp);
    record[name] = std::move(made);
  }
}

void CBuild::SaveRecord() const {
  std::ostringstream out;
  for (const auto& [name, made] : record) {
    out << name << ' ' << made.key;
    for (const std::string& stamp : made.stamps) out << ' ' << stamp;
    out << '\n';
  }
  WriteFileText(work / RECORD_FILE, out.str());
}

bool CBuild::UpToDate(const std::string& id, const std::string& key, const std::vector<fs::path>& outputs) const {
  auto it = record.find(id);
  if (options.force || it == record.end() || it->second.key != key || it->second.stamps.size() != outputs.size()) {
    return false;
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (it->second.stamps[i].empty() || Stamp(outputs[i]) != it->second.stamps[i]) return false;
  }
  return true;
}

void CBuild::Forget(const std::string& id) {
  // The record on the disk must not vouch for an output while it is being
  // replaced: a step that fails or is killed then leaves it to be made again.
  if (record.erase(id) != 0) SaveRecord();
}

fs::path CBuild::Source(const ManifestEntry& e) const {
  fs::path source = manifest.folder / e.source;
  if (const std::string problem = RegularFileProblem(source); !problem.empty()) {
    throw std::runtime_error(Where(e) + ": " + problem);
  }
  return source;
}

void CBuild::Step(const ManifestEntry& e, const std::string& key, const std::vector<fs::path>& outputs,
                  const std::function<void()>& make) {
  StopPoint();
  const std::string id = outputs.front().filename().string();
  if (UpToDate(id, key, outputs)) {
    ++upToDate;
    return;
  }
  Forget(id);
  try {
    make();
  } catch (const std::exception& x) {
    std::string message = x.what();
    throw std::runtime_error(Where(e) + ": " + std::string(KindName(e.kind)) + " " + e.name + ": " + message);
  }
  // Recorded only now that every output is complete.
  Made done{key, {}};
  for (const fs::path& p : outputs) {
    done.stamps.push_back(Stamp(p));
    if (done.stamps.back().empty()) {
      throw std::runtime_error(Where(e) + ": making " + p.filename().string() + " left no file");
    }
  }
  record[id] = std::move(done);
  SaveRecord();
  ++made;
  std::string shown;
  for (const fs::path& p : outputs) shown += (shown.empty() ? "" : ", ") + p.filename().string();
  log << "  made  " << shown << "  (" << KindName(e.kind) << " from " << e.source << ")\n";
}

std::string CBuild::PageFileFor(const ManifestEntry& from, const std::string& target) const {
  const fs::path wanted = (fs::path(from.source).parent_path() / target).lexically_normal();
  for (const ManifestEntry& e : manifest.entries) {
    if (e.kind == ManifestEntry::PAGE && fs::path(e.source).lexically_normal() == wanted) return e.name;
  }
  return PageNameOf(target);
}

bool CBuild::CompilePages() {
  CFontSet fonts;
  std::string error;
  if (!fonts.LoadFolder(work, error)) throw std::runtime_error(error);
  // Picture sizes by resource name, for the pages to keep pictures within the page.
  std::map<std::string, std::pair<int, int>> sizes;
  std::string sizeText;
  for (const ManifestEntry& e : manifest.entries) {
    if (e.kind != ManifestEntry::PICTURE) continue;
    std::vector<uint8_t> head;
    std::error_code ec;
    if (fs::is_regular_file(work / e.name, ec)) head = ReadFileBytes(work / e.name);
    if (PictureHeader size; LoadPictureHeader(head, size)) {
      int w = size.width, h = size.height;
      sizes[e.name] = {w, h};
      sizeText += e.name + "=" + std::to_string(w) + "x" + std::to_string(h) + " ";
    }
  }
  std::map<std::string, int> styles;
  std::string styleText;
  for (const ManifestEntry& e : manifest.entries) {
    if (e.kind != ManifestEntry::FONT) continue;
    styles[e.style] = e.font;
    styleText += e.style + "=" + std::to_string(e.font) + " ";
  }
  CHash fontHash;
  for (int f = 1; f <= FONT_COUNT; ++f) fontHash.AddFile(work / ("font" + std::to_string(f) + ".tds"));

  bool ok = true;
  for (const ManifestEntry& e : manifest.entries) {
    if (e.kind != ManifestEntry::PAGE) continue;
    fs::path source = Source(e);
    std::string key = CHash()
                          .Add(ToolHash())
                          .Add("page")
                          .Add(CodePageName(manifest.codePage))
                          .Add(styleText)
                          .Add(sizeText)
                          .Add(fontHash.Hex())
                          .Add(ReadPageSource(source))
                          .Hex();
    try {
      Step(e, key, {work / e.name}, [&] {
        std::vector<uint8_t> text = ReadPageSource(source);
        PageOptions po;
        po.codePage = manifest.codePage;
        po.fonts = &fonts;
        po.selfName = e.name;
        po.styles = styles;
        po.pictureSize = [&](const std::string& name, int& w, int& h) {
          for (const auto& [n, size] : sizes) {
            if (strcasecmp(n.c_str(), name.c_str()) == 0) {
              w = size.first;
              h = size.second;
              return true;
            }
          }
          return false;
        };
        PageSourceResult compiled = CompilePageSource(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), IsMarkdownSource(source), po,
            [&](const std::string& target) { return PageFileFor(e, target); });
        for (const std::string& w : compiled.warnings) err << source.string() << ": warning: " << w << '\n';
        const PageResult& r = compiled.page;
        if (!r.Ok()) {
          for (const Diagnostic& d : r.errors) err << FormatDiagnostic(source.string(), d) << '\n';
          throw std::runtime_error(std::to_string(r.errors.size()) + " error(s) in the page source");
        }
        WriteFileBytes(work / e.name, WriteTda(r.file));
        WriteFileText(work / (e.name + SOURCE_MAP_SUFFIX), SourceMap(source, r));
      });
    } catch (const std::exception& x) {
      err << x.what() << '\n';
      ok = false;
    }
  }
  return ok;
}

bool CBuild::Prepare() {
  std::vector<Diagnostic> errors;
  ReadManifest(options.magazine, manifest, errors, manifestFile);
  if (!errors.empty()) {
    for (const Diagnostic& d : errors) err << FormatDiagnostic(manifestFile.string(), d) << '\n';
    return false;
  }
  work = options.out / BUILD_FOLDER;
  std::error_code ec;
  fs::create_directories(work, ec);
  if (ec) {
    err << work.string() << ": cannot be made: " << ec.message() << '\n';
    return false;
  }
  try {
    LoadRecord();
  } catch (const std::exception& x) {
    err << x.what() << '\n';
    return false;
  }
  log << "building " << manifestFile.string() << " into " << (options.out / manifest.pack).string() << '\n';
  return true;
}

void CBuild::MakeFont(const ManifestEntry& e) {
  std::string familyError;
  fs::path source = IsFontFamily(e.source) ? FindFontFamily(e.source, familyError)
                                           : FindFontFile(manifest.folder, e.source);
  if (!familyError.empty()) throw std::runtime_error(Where(e) + ": " + familyError);
  if (source.empty()) {
    // A path in the magazine's folder that is there but no file is named for what it is.
    const fs::path direct = manifest.folder / e.source;
    std::error_code ec;
    if (!IsFontFamily(e.source) && fs::exists(fs::symlink_status(direct, ec))) {
      throw std::runtime_error(Where(e) + ": " + RegularFileProblem(direct));
    }
    throw std::runtime_error(Where(e) + ": the font " + e.source +
                             " is neither in the magazine's folder nor among the system's fonts");
  }
  std::string key = CHash()
                        .Add(ToolHash())
                        .Add("font")
                        .Add(CodePageName(manifest.codePage))
                        .Add(OptionsText(e))
                        .AddFile(source)
                        .Hex();
  fs::path tdf = work / (e.name + ".tdf");
  fs::path tds = work / (e.name + ".tds");
  Step(e, key, {tdf, tds}, [&] {
    if (!tools.font) throw std::runtime_error("this vetra-mag has no font converter");
    tools.font(e, source, tdf, manifest.codePage);
  });
}

void CBuild::MakeConverted(const ManifestEntry& e) {
  fs::path source = Source(e);
  std::string key = CHash().Add(ToolHash()).Add(KindName(e.kind)).Add(OptionsText(e)).AddFile(source).Hex();
  const auto& tool = e.kind == ManifestEntry::PICTURE ? tools.picture
                     : e.kind == ManifestEntry::TUNE  ? tools.tune
                                                      : tools.screen;
  Step(e, key, {work / e.name}, [&] {
    if (!tool) throw std::runtime_error(std::string("this vetra-mag has no ") + KindName(e.kind) + " converter");
    tool(e, source, work / e.name);
  });
}

void CBuild::MakeCopy(const ManifestEntry& e) {
  fs::path source = Source(e);
  std::string key = CHash().Add(ToolHash()).Add("copy").AddFile(source).Hex();
  Step(e, key, {work / e.name}, [&] { WriteFileBytes(work / e.name, ReadFileBytes(source)); });
}

void CBuild::MakeResource(const ManifestEntry& e) {
  switch (e.kind) {
    case ManifestEntry::FONT:
      MakeFont(e);
      break;
    case ManifestEntry::PICTURE:
    case ManifestEntry::TUNE:
    case ManifestEntry::SCREEN:
      MakeConverted(e);
      break;
    case ManifestEntry::MODULE:
    case ManifestEntry::FILE:
      MakeCopy(e);
      break;
    case ManifestEntry::PAGE:
      break;  // once the fonts and pictures are there
  }
}

std::vector<std::pair<std::string, fs::path>> CBuild::PackEntries() const {
  std::vector<std::pair<std::string, fs::path>> entries;
  for (const ManifestEntry& e : manifest.entries) {
    if (e.kind == ManifestEntry::FONT) {
      entries.emplace_back(e.name + ".tdf", work / (e.name + ".tdf"));
      entries.emplace_back(e.name + ".tds", work / (e.name + ".tds"));
    } else {
      entries.emplace_back(e.name, work / e.name);
    }
  }
  return entries;
}

bool CBuild::MakePack(const std::vector<std::pair<std::string, fs::path>>& entries, const fs::path& pack) {
  CHash key;
  key.Add(ToolHash());
  for (const auto& [name, file] : entries) key.Add(name).AddFile(file);
  const std::string& id = manifest.pack;
  if (UpToDate(id, key.Hex(), {pack})) return true;
  if (!tools.pack) throw std::runtime_error("this vetra-mag has no pack writer");
  StopPoint();
  Forget(id);
  // The new pack is made under a name of its own in the same folder and
  // checked there; only a pack that passes is renamed over the old one, so
  // a failed or interrupted build leaves the old pack whole.
  const fs::path fresh = pack.parent_path() / (FRESH_PREFIX + pack.filename().string());
  std::error_code ec;
  fs::remove(fresh, ec);
  tools.pack(entries, fresh);
  try {
    StopPoint();
  } catch (const CBuildStopped&) {
    fs::remove(fresh, ec);
    throw;
  }
  if (options.check && !CheckPack(fresh, pack)) {
    fs::remove(fresh, ec);
    err << "check: " << pack.string() << " is left as it was\n";
    return false;
  }
  fs::rename(fresh, pack, ec);
  if (ec) {
    fs::remove(fresh, ec);
    throw std::runtime_error("the new pack could not take the old one's place: " + ec.message());
  }
  const std::string stamp = Stamp(pack);
  if (stamp.empty()) throw std::runtime_error("making the pack left no file");
  record[id] = Made{key.Hex(), {stamp}};
  if (options.check) {
    record[CHECK_ID] = Made{stamp, {std::to_string(checkedFiles), std::to_string(checkedPages)}};
  }
  SaveRecord();
  log << "  made  " << manifest.pack << "  (" << entries.size() << " resources)\n";
  checked = options.check;
  return true;
}

bool CBuild::CheckPack(const fs::path& file, const fs::path& pack) {
  CheckReport report;
  std::string error;
  if (!CheckMagazine(file, report, error)) {
    err << error << '\n';
    return false;
  }
  AttachSources(report, work);
  for (const CheckFinding& f : report.findings) err << "check: " << FormatFinding(f) << '\n';
  if (ProblemCount(report) != 0) {
    err << "check: " << ProblemCount(report) << " problem(s) in " << pack.string() << '\n';
    return false;
  }
  log << "check: " << report.filesChecked << " page files, " << report.pagesChecked << " pages, no problems\n";
  checkedFiles = report.filesChecked;
  checkedPages = report.pagesChecked;
  const auto packMade = record.find(manifest.pack);
  if (packMade != record.end() && !packMade->second.stamps.empty()) {
    record[CHECK_ID] = Made{packMade->second.stamps.front(),
                            {std::to_string(report.filesChecked), std::to_string(report.pagesChecked)}};
    SaveRecord();
  }
  return true;
}

int CBuild::Run() {
  if (!Prepare()) return 1;
  try {
    for (const ManifestEntry& e : manifest.entries) MakeResource(e);
  } catch (const std::exception& x) {
    err << x.what() << '\n';
    return 1;
  }
  try {
    if (!CompilePages()) return 1;
  } catch (const std::exception& x) {
    err << x.what() << '\n';
    return 1;
  }

  // The pack, from every resource made.
  const std::vector<std::pair<std::string, fs::path>> entries = PackEntries();
  const fs::path pack = options.out / manifest.pack;
  try {
    if (!MakePack(entries, pack)) return 1;
  } catch (const std::exception& x) {
    err << pack.string() << ": " << x.what() << '\n';
    return 1;
  }
  log << manifest.pack << ": " << entries.size() << " resources; " << made << " made, " << upToDate
      << " up to date\n";

  if (!options.check || checked) return 0;
  StopPoint();
  // A pack checked without problems as it is now is not checked again.
  const auto packMade = record.find(manifest.pack);
  const auto done = record.find(CHECK_ID);
  if (!options.force && packMade != record.end() && done != record.end() &&
      done->second.key == packMade->second.stamps.front() && done->second.stamps.size() == 2) {
    log << "check: " << done->second.stamps[0] << " page files, " << done->second.stamps[1]
        << " pages, no problems\n";
    return 0;
  }
  return CheckPack(pack, pack) ? 0 : 1;
}

}  // namespace

fs::path FindFontFile(const fs::path& magazine, const std::string& source) {
  std::error_code ec;
  fs::path direct = magazine / source;
  if (fs::is_regular_file(direct, ec)) return direct;
  if (fs::is_regular_file(magazine / "fonts" / source, ec)) return magazine / "fonts" / source;
  if (source.find('/') != std::string::npos) return {};
  std::string dirs = "/usr/local/share:/usr/share";
  if (const char* xdg = std::getenv("XDG_DATA_DIRS"); xdg != nullptr && *xdg != '\0') dirs = xdg;
  std::vector<fs::path> roots;
  if (const char* home = std::getenv("HOME")) roots.push_back(fs::path(home) / ".local/share/fonts");
  std::stringstream in(dirs);
  std::string dir;
  while (std::getline(in, dir, ':')) {
    if (!dir.empty()) roots.push_back(fs::path(dir) / "fonts");
  }
  for (const fs::path& root : roots) {
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == source && it->is_regular_file(ec)) return it->path();
    }
  }
  return {};
}

int BuildMagazine(const BuildOptions& options, const BuildTools& tools, std::ostream& log, std::ostream& err) {
  CBuild build(options, tools, log, err);
  try {
    return build.Run();
  } catch (const CBuildStopped&) {
    err << "the build was stopped; the last good pack stays\n";
    return 1;
  }
}
