/*
 * Reads a whole file into memory, and writes one through a ".part" file beside it that is renamed
 * over the target. On a failed write, the target is left as it was. Every failure becomes
 * CToolError with the path in its message.
 */
#include "lib/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "lib/tool_error.h"

namespace fs = std::filesystem;

std::string Shown(const fs::path& file) { return file.string(); }

std::vector<uint8_t> ReadFileBytes(const fs::path& file) {
  std::error_code ec;
  // Tested first, so that a folder gets its own message rather than a read error.
  if (fs::is_directory(file, ec)) throw CToolError(Shown(file) + ": is a folder, not a file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw CToolError(Shown(file) + ": cannot open: " + std::strerror(errno));
  std::vector<uint8_t> bytes;
  // The length comes from seeking to the end. tellg gives -1 on failure, which the next check
  // refuses.
  in.seekg(0, std::ios::end);
  std::streamoff length = in.tellg();
  in.seekg(0, std::ios::beg);
  if (length < 0) throw CToolError(Shown(file) + ": cannot read");
  bytes.resize(size_t(length));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length))) {
    throw CToolError(Shown(file) + ": cannot read");
  }
  return bytes;
}

void WriteFileBytes(const fs::path& file, std::span<const uint8_t> bytes) {
  fs::path temporary = file;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw CToolError(Shown(file) + ": cannot write: " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the stream; testing it afterwards catches errors from that flush.
    out.close();
    if (!out) {
      std::error_code ignored;
      // The error code is ignored so that the write failure is what gets reported.
      fs::remove(temporary, ignored);
      throw CToolError(Shown(file) + ": cannot write");
    }
  }
  std::error_code ec;
  // The rename replaces an existing file; only a complete temporary file reaches this point.
  fs::rename(temporary, file, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw CToolError(Shown(file) + ": cannot write: " + ec.message());
  }
}
