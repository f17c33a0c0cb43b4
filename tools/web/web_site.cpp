#include "web/web_site.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "files/shown.h"
#include "format/pack_format.h"
#include "format/utf8.h"
#include "files/safe_read.h"
#include "files/plain_name.h"
#include "files/safe_write.h"
#include "lib/tool_error.h"
#include "site_licences.h"

namespace fs = std::filesystem;

namespace {

// The web reader's three files, as the `web` preset builds them.
constexpr const char* READER_SCRIPT = "vetra.js";
constexpr const char* READER_WASM = "vetra.wasm";
constexpr const char* READER_PAGE = "vetra.html";
// Where the page takes the magazine, the reader and the link to the licences in.
constexpr std::string_view MAGAZINE_MARK = "<!-- vetra:magazine -->";
constexpr std::string_view READER_MARK = "<!-- vetra:reader -->";
constexpr std::string_view LICENCES_MARK = "<!-- vetra:licences -->";
// The site's folder for the magazine's files.
constexpr const char* SITE_MAGAZINE = "magazine";
// The licences beside the reader, and where their text takes the magazine's own.
constexpr const char* SITE_LICENCES_FILE = "licences.txt";
constexpr std::string_view MAGAZINE_LICENCE_MARK = "@MAGAZINE_LICENCE@";

struct MagazineFile {
  std::string name;  // relative to the magazine's folder, '/' between parts
  std::vector<uint8_t> bytes;
};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

bool HasReader(const fs::path& dir) {
  std::error_code ec;
  for (const char* name : {READER_SCRIPT, READER_WASM, READER_PAGE}) {
    if (!fs::is_regular_file(dir / name, ec)) return false;
  }
  return true;
}

fs::path FindReader(const fs::path& given) {
  if (!given.empty()) {
    if (!HasReader(given)) {
      throw CToolError(Shown(given) + ": no web reader here (" + READER_SCRIPT + ", " + READER_WASM +
                       " and " + READER_PAGE + " are needed)");
    }
    return given;
  }
  for (const fs::path& place : WebReaderPlaces()) {
    if (HasReader(place)) return place;
  }
  throw CToolError(
      "no web reader found: build it with \"cmake --preset web && cmake --build --preset web\" or "
      "name its folder with --reader");
}

// Why the page could not have a file of this name from a web server, or empty
// when it can: the page names the file in its script and asks for it by its
// address, both of them UTF-8 text, and the reader finds it by that name.
std::string UnservableName(std::string_view name) {
  for (size_t at = 0; at < name.size();) {
    const Utf8Char c = DecodeUtf8Char(name, at);
    if (!c.valid) return "a web server cannot serve a name that is not UTF-8";
    if (c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0)) {
      return "a web server cannot serve a name that holds a control character";
    }
  }
  return PlainNameProblem(name);
}

// The pack and the files of data/ beside it: regular files only, never a link
// (which could lead out of the magazine's folder); a file whose name cannot be
// served is left out with a line in `leftOut`.
std::vector<MagazineFile> ReadMagazine(const fs::path& magazine, std::vector<std::string>& leftOut) {
  std::vector<MagazineFile> files;
  std::error_code ec;
  fs::path pack = magazine;
  fs::path folder;
  if (fs::is_directory(magazine, ec)) {
    pack = magazine / pack::FILE_NAME;
    folder = magazine;
  }
  std::error_code missing;
  if (folder.empty() && !fs::exists(fs::symlink_status(magazine, missing))) {
    throw CToolError(Shown(magazine) + ": no such magazine (a folder that holds " + pack::FILE_NAME + ")");
  }
  if (!fs::exists(fs::symlink_status(pack, missing))) {
    throw CToolError(Shown(pack) + ": no pack here (build the magazine first: vetra-mag build)");
  }
  if (!folder.empty() && fs::is_symlink(pack, ec)) {
    // A link may stand for the pack only when it stays inside the magazine's folder.
    const fs::path target = fs::weakly_canonical(pack, ec);
    const fs::path base = fs::weakly_canonical(folder, ec);
    auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (ec || b != base.end()) throw CToolError(Shown(pack) + ": a link that leads out of the magazine's folder");
  }
  files.push_back({pack::FILE_NAME, ReadFileBytes(pack)});
  if (folder.empty()) return files;
  const fs::path data = folder / pack::DATA_FOLDER;
  if (fs::is_symlink(data, ec) || !fs::is_directory(data, ec)) return files;
  std::vector<fs::path> names;
  for (const fs::directory_entry& e : fs::directory_iterator(data, ec)) {
    std::error_code kind;
    if (!e.is_regular_file(kind) || e.is_symlink(kind)) continue;
    const std::string name = e.path().filename().string();
    if (const std::string why = UnservableName(name); !why.empty()) {
      leftOut.push_back(Shown(e.path()) + ": left out of the site: " + why);
      continue;
    }
    names.push_back(e.path());
  }
  if (ec) throw CToolError(Shown(data) + ": cannot be read: " + ec.message());
  std::sort(names.begin(), names.end());
  std::sort(leftOut.begin(), leftOut.end());
  for (const fs::path& p : names) {
    files.push_back({std::string(pack::DATA_FOLDER) + "/" + p.filename().string(), ReadFileBytes(p)});
  }
  return files;
}

// A string as a JavaScript string literal that is safe inside a <script>.
std::string ScriptString(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// A relative path as a URL path: each byte outside the unreserved set escaped.
std::string UrlPath(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '/') {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string Base64(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += DIGITS[(v >> shift) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    out += DIGITS[(v >> 18) & 63];
    out += DIGITS[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? DIGITS[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The page with each mark replaced by its text; every mark must be there. The
// marks are found in the page as it is, never in a text put in for another.
std::string FillPage(const fs::path& pageFile, const std::string& page,
                     std::vector<std::pair<std::string_view, std::string>> fills) {
  std::vector<std::pair<size_t, size_t>> places;  // where each mark is, and which fill
  for (size_t i = 0; i < fills.size(); ++i) {
    const size_t at = page.find(fills[i].first);
    if (at == std::string::npos) {
      throw CToolError(Shown(pageFile) + ": not the web reader's page (its marks are missing)");
    }
    places.emplace_back(at, i);
  }
  std::sort(places.begin(), places.end());
  std::string out;
  size_t from = 0;
  for (const auto& [at, i] : places) {
    out += page.substr(from, at - from) + fills[i].second;
    from = at + fills[i].first.size();
  }
  return out + page.substr(from);
}

// The site's licences: the reader's and its libraries', where its source is,
// the magazine's licence as its authors give it (or nothing), and the GPL.
std::string SiteLicences(const fs::path& magazineLicence) {
  std::string text(SITE_LICENCES);
  const std::string own = magazineLicence.empty() ? "" : Text(ReadFileBytes(magazineLicence));
  const size_t at = text.find(MAGAZINE_LICENCE_MARK);
  if (at != std::string::npos) text.replace(at, MAGAZINE_LICENCE_MARK.size(), own);
  return text;
}

// Text as the content of an HTML element.
std::string HtmlText(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// Makes `folder` (and its parents); CToolError when it cannot be had.
void MakeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    throw CToolError(Shown(folder) + ": cannot make the folder" + (ec ? ": " + ec.message() : ""));
  }
}

}  // namespace

std::vector<fs::path> WebReaderPlaces() {
  std::vector<fs::path> places;
#ifdef VETRA_WEB_BUILD_DIR
  places.emplace_back(VETRA_WEB_BUILD_DIR);
#endif
#ifdef VETRA_WEB_INSTALL_DIR
  places.emplace_back(VETRA_WEB_INSTALL_DIR);
#endif
  return places;
}

WebSite PublishWebSite(const WebSiteOptions& options) {
  WebSite site;
  const fs::path reader = FindReader(options.reader);
  const std::vector<MagazineFile> files = ReadMagazine(options.magazine, site.leftOut);
  const fs::path pageFile = reader / READER_PAGE;
  const std::string page = Text(ReadFileBytes(pageFile));
  const std::vector<uint8_t> script = ReadFileBytes(reader / READER_SCRIPT);
  const std::vector<uint8_t> wasm = ReadFileBytes(reader / READER_WASM);
  const std::string licences = SiteLicences(options.magazineLicence);
  std::vector<fs::path>& written = site.written;

  std::string magazine = "<script>\nvar vetraMagazine = {files: [\n";
  if (options.singleFile) {
    for (const MagazineFile& f : files) {
      magazine += "  {name: " + ScriptString(f.name) + ", data: \"" + Base64(f.bytes) + "\"},\n";
    }
    magazine += "]};\n</script>";
    // The reader's script inline, its WebAssembly handed over as bytes: nothing
    // is fetched, so the page opens from a file:// address.
    std::string code = Text(script);
    for (size_t at = 0; (at = code.find("</script", at)) != std::string::npos; at += 2) code.replace(at, 2, "<\\/");
    std::string readerScripts = "<script>\nModule.wasmBinary = (function(s) {\n"
                                "  var b = new Uint8Array(s.length);\n"
                                "  for (var i = 0; i < s.length; i++) b[i] = s.charCodeAt(i);\n"
                                "  return b;\n})(atob(\"" + Base64(wasm) + "\"));\n</script>\n<script>\n" +
                                code + "\n</script>";
    // The licences travel inside the page, shown over it when their link is followed.
    const std::string licenceLink = "<a id=\"licences\" href=\"#licences-text\">Licences</a>\n"
                                    "<pre id=\"licences-text\"><a href=\"#\">Back to the magazine</a>\n\n" +
                                    HtmlText(licences) + "</pre>";
    const std::string single = FillPage(pageFile, page, {{MAGAZINE_MARK, magazine}, {READER_MARK, readerScripts},
                                                         {LICENCES_MARK, licenceLink}});
    fs::path out = options.site;
    if (out.extension() != ".html") {
      MakeFolder(out);
      out /= "index.html";
    } else if (out.has_parent_path()) {
      MakeFolder(out.parent_path());
    }
    WriteFileText(out, single);
    written.push_back(out);
    return site;
  }

  for (const MagazineFile& f : files) {
    magazine += "  {name: " + ScriptString(f.name) + ", url: " +
                ScriptString(std::string(SITE_MAGAZINE) + "/" + UrlPath(f.name)) + "},\n";
  }
  magazine += "]};\n</script>";
  const std::string readerScripts = std::string("<script src=\"") + READER_SCRIPT + "\"></script>";
  const std::string licenceLink = std::string("<a id=\"licences\" href=\"") + SITE_LICENCES_FILE + "\">Licences</a>";
  const std::string index = FillPage(pageFile, page, {{MAGAZINE_MARK, magazine}, {READER_MARK, readerScripts},
                                                      {LICENCES_MARK, licenceLink}});
  MakeFolder(options.site);
  const fs::path magazineDir = options.site / SITE_MAGAZINE;
  MakeFolder(magazineDir / pack::DATA_FOLDER);
  for (const MagazineFile& f : files) {
    WriteFileBytes(magazineDir / f.name, f.bytes);
    written.push_back(magazineDir / f.name);
  }
  WriteFileBytes(options.site / READER_SCRIPT, script);
  WriteFileBytes(options.site / READER_WASM, wasm);
  WriteFileText(options.site / SITE_LICENCES_FILE, licences);
  WriteFileText(options.site / "index.html", index);
  written.insert(written.end(), {options.site / READER_SCRIPT, options.site / READER_WASM,
                                 options.site / SITE_LICENCES_FILE, options.site / "index.html"});
  return site;
}
