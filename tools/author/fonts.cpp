#include "author/fonts.h"

#include <fstream>
#include <iterator>

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) return false;
  }
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

void CFontSet::SetWidths(int font, std::vector<uint8_t> bytes) {
  widths[font - 1] = std::move(bytes);
}

bool CFontSet::LoadFolder(const std::filesystem::path& folder, std::string& error) {
  for (int font = 1; font <= FONT_COUNT; ++font) {
    auto path = folder / ("font" + std::to_string(font) + ".tds");
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes) || bytes.empty()) {
      error = "cannot read the width file " + path.string();
      return false;
    }
    SetWidths(font, std::move(bytes));
  }
  return true;
}

int CFontSet::Advance(int font, uint8_t code) const {
  if (font < 1 || font > FONT_COUNT) return -1;
  const auto& w = widths[font - 1];
  size_t index = size_t(GlyphIndex(code));
  return index < w.size() ? w[index] : -1;
}
