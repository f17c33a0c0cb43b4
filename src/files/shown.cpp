#include "files/shown.h"

#include <cstdio>

#include "format/utf8.h"

namespace {

void AppendHex(std::string& out, uint8_t byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(byte));
  out += hex;
}

std::string Escaped(std::string_view text, bool escapeQuotes) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = at;
    const Utf8Char c = DecodeUtf8Char(text, at);
    const bool control = c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0);
    const bool quote = escapeQuotes && (c.code == '"' || c.code == '\\');
    if (!c.valid || control || quote) {
      for (size_t i = start; i < at; ++i) AppendHex(out, uint8_t(text[i]));
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

}  // namespace

std::string Shown(std::string_view text) { return Escaped(text, false); }

std::string Shown(const std::filesystem::path& file) { return Escaped(file.native(), false); }

std::string PrintableName(std::string_view name) { return Escaped(name, true); }

std::string QuotedName(std::string_view name) { return "\"" + PrintableName(name) + "\""; }
