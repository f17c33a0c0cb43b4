/*
 * Reads and writes whole files as raw bytes through C stdio, and turns each failure into a
 * FileError naming the path. The unique_ptr with an fclose deleter closes the file on every exit,
 * including a throw.
 */
#include "convert/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "convert/convert_error.h"

namespace vetra::convert {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) throw FileError(path, std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) {
    bytes.insert(bytes.end(), block, block + n);
  }
  // fread returns 0 both at end of file and on an error. ferror tells the two apart, so a failed
  // read is not returned as a shorter file.
  if (std::ferror(file.get())) throw FileError(path, "cannot be read");
  return bytes;
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  FilePtr file(std::fopen(path.c_str(), "wb"));
  if (!file) throw FileError(path, std::strerror(errno));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    throw FileError(path, "cannot be written");
  }
  // release() hands the stream to an explicit fclose so that its result, which reports a failed
  // final flush, can be checked. The deleter then holds nothing and does not close the file a
  // second time.
  if (std::fclose(file.release()) != 0) throw FileError(path, "cannot be written");
}

}  // namespace vetra::convert
