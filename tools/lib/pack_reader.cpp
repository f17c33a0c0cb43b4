/*
 * Opens a pack, reads its entry count and directory, and checks that every block lies within the
 * file. Blocks follow one another from DataStart in directory order. Each entry's offset is
 * therefore the sum of the stored sizes before it. Read loads one block and, when it is
 * compressed, unpacks it with LZO1X into a buffer of the size the directory gives.
 */
#include "lib/pack_reader.h"

#include <lzo/lzo1x.h>

#include <cstdio>

#include "files/shown.h"
#include "format/pack_format.h"
#include "files/safe_read.h"
#include "lib/tool_error.h"

namespace fs = std::filesystem;

void CPackReader::Fail(const std::string& why) const { throw CToolError(Shown(file.Path()) + ": " + why); }

CPackReader::CPackReader(const fs::path& path) : file(path) {
  const int64_t length = file.Size();
  uint8_t countBytes[pack::COUNT_BYTES];
  // Checked before ReadAt, so a short file gets its own message.
  if (length < pack::COUNT_BYTES) Fail("too short for a pack (no entry count)");
  file.ReadAt(0, countBytes);
  int32_t count = 0;
  pack::LoadCount(countBytes, count);
  if (count <= 0) Fail("not a pack: its entry count is " + std::to_string(count));
  const int64_t dataStart = pack::DataStart(count);
  // Refused before allocating count * ENTRY_BYTES, so a large count in a small file cannot cause a
  // large allocation.
  if (dataStart > length) {
    Fail("not a pack: " + std::to_string(count) + " entries do not fit in " +
         std::to_string(length) + " bytes");
  }
  std::vector<uint8_t> directory(size_t(count) * pack::ENTRY_BYTES);
  file.ReadAt(pack::COUNT_BYTES, directory);

  int64_t running = dataStart;
  entries.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    PackEntry e{};
    pack::LoadEntry(std::span(directory).subspan(size_t(i) * pack::ENTRY_BYTES), e);
    PackListing l{std::string(pack::EntryName(e)), pack::IsCompressed(e), e.size,
                  pack::StoredLength(e), running};
    const std::string which = "entry " + std::to_string(i + 1) + " " + QuotedName(l.name);
    // Negative lengths are refused before they could move the running offset backwards.
    if (l.size < 0 || l.storedSize < 0) Fail(which + " has a negative length");
    // Since running only grows by checked sizes, it never passes the file length; the 64-bit sum
    // cannot overflow.
    if (running + l.storedSize > length) Fail(which + " runs past the end of the file");
    running += l.storedSize;
    entries.push_back(std::move(l));
  }
}

std::vector<uint8_t> CPackReader::Read(size_t index) {
  // at() throws std::out_of_range for an index past the entries.
  const PackListing& l = entries.at(index);
  const std::string which = "entry " + std::to_string(index + 1) + " " + QuotedName(l.name);
  std::vector<uint8_t> stored(size_t(l.storedSize));
  file.ReadAt(l.offset, stored);
  if (!l.compressed) return stored;

  if (lzo_init() != LZO_E_OK) Fail("the LZO library failed its start-up check");
  // Refuses a claimed size beyond MAX_EXPANSION times the block before allocating the output.
  if (int64_t(l.size) > int64_t(l.storedSize) * pack::MAX_EXPANSION) {
    Fail(which + " claims more bytes than its block can unpack to");
  }
  std::vector<uint8_t> out(size_t(l.size));
  lzo_uint length = out.size();
  // length goes in as the buffer's capacity and comes out as the bytes produced; the safe variant
  // stops at that capacity.
  int r = lzo1x_decompress_safe(stored.data(), stored.size(), out.data(), &length, nullptr);
  if (r != LZO_E_OK) Fail(which + " is damaged (LZO1X error " + std::to_string(r) + ")");
  // The block must unpack to exactly the size in the directory.
  if (length != out.size()) {
    Fail(which + " unpacks to " + std::to_string(length) + " bytes, not " + std::to_string(l.size));
  }
  return out;
}
