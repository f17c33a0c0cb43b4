/*
 * Builds packs. CPackWriter keeps entries sorted by their lower-cased names and refuses bad names,
 * duplicates that differ only in letter case, and empty resources. It compresses an entry with
 * LZO1X-999 when that makes it smaller. Build turns the entries into PackRecords and checks the
 * total size. EncodePack writes the count, the directory and then the blocks in that same order.
 */
#include "lib/pack_writer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <climits>

#include "format/pack_format.h"
#include "files/plain_name.h"
#include "files/safe_write.h"
#include "lib/tool_error.h"

namespace {

// Names ordered by their lower-case ASCII form.
bool NameLess(std::string_view a, std::string_view b) {
  // Compares as unsigned bytes after ASCII lower-casing, so bytes of 0x80 and above sort after
  // letters whatever the signedness of char.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return uint8_t(pack::LowerAscii(x)) < uint8_t(pack::LowerAscii(y));
  });
}

// Equal when neither sorts before the other, so "README" and "readme" are the same name.
bool SameName(std::string_view a, std::string_view b) { return !NameLess(a, b) && !NameLess(b, a); }

}  // namespace

std::vector<uint8_t> EncodePack(std::span<const PackRecord> records) {
  // The exact output size: count and directory, then every block.
  size_t total = size_t(pack::DataStart(int64_t(records.size())));
  for (const PackRecord& r : records) total += r.block.size();
  std::vector<uint8_t> out;
  out.reserve(total);
  AppendS32(out, int32_t(records.size()));
  for (const PackRecord& r : records) {
    PackEntry entry{};
    // At most 12 bytes are copied; the zeroed entry pads shorter names with NULs.
    std::memcpy(entry.name, r.name.data(), std::min(r.name.size(), size_t(RESOURCE_NAME_LENGTH)));
    entry.flags = r.flags;
    entry.size = r.size;
    entry.packedSize = r.packedSize;
    pack::AppendEntry(out, entry);
  }
  // Blocks go in directory order, matching the offsets a reader sums from the stored sizes.
  for (const PackRecord& r : records) out.insert(out.end(), r.block.begin(), r.block.end());
  return out;
}

std::vector<uint8_t> CompressLzo1x999(std::span<const uint8_t> bytes) {
  if (lzo_init() != LZO_E_OK) throw CToolError("the LZO library failed its start-up check");
  // LZO1X's worst case: incompressible input grows by a sixteenth plus a little.
  std::vector<uint8_t> out(bytes.size() + bytes.size() / 16 + 64 + 3);
  std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
  // length goes in as the output capacity and comes out as the compressed length.
  lzo_uint length = out.size();
  if (lzo1x_999_compress(bytes.data(), bytes.size(), out.data(), &length, work.data()) !=
      LZO_E_OK) {
    throw CToolError("LZO1X-999 compression failed");
  }
  out.resize(length);
  return out;
}

std::string ResourceNameProblem(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name.size() > size_t(RESOURCE_NAME_LENGTH)) {
    return "the name \"" + std::string(name) + "\" has " + std::to_string(name.size()) +
           " characters; a resource name has at most 12";
  }
  // Past the length check, the other rules come from PlainNameProblem.
  return PlainNameProblem(name);
}

void CPackWriter::Add(std::string_view name, std::span<const uint8_t> bytes) {
  Insert(name, bytes, true);
}

void CPackWriter::AddPlain(std::string_view name, std::span<const uint8_t> bytes) {
  Insert(name, bytes, false);
}

void CPackWriter::Insert(std::string_view name, std::span<const uint8_t> bytes, bool mayCompress) {
  if (std::string problem = ResourceNameProblem(name); !problem.empty()) throw CToolError(problem);
  // Finds the insert position that keeps the order. Names equal by NameLess sort together, so only
  // the entry at that position can be a duplicate.
  auto at =
      std::lower_bound(entries.begin(), entries.end(), name,
                       [](const Entry& e, std::string_view n) { return NameLess(e.name, n); });
  if (at != entries.end() && SameName(at->name, name)) {
    throw CToolError("the name \"" + std::string(name) + "\" is already in the pack as \"" +
                     at->name + "\" (letter case does not tell names apart)");
  }
  if (bytes.empty())
    throw CToolError("\"" + std::string(name) +
                     "\" is empty; the reader takes an empty resource for a missing one");
  if (bytes.size() > size_t(INT32_MAX))
    throw CToolError("\"" + std::string(name) + "\" is larger than 2 GiB");

  Entry entry{std::string(name), int32_t(bytes.size()), false, {}};
  if (mayCompress) {
    std::vector<uint8_t> packed = CompressLzo1x999(bytes);
    // The compressed form is kept only when strictly smaller; otherwise, as with AddPlain, the
    // bytes are stored as given.
    if (packed.size() < bytes.size()) {
      entry.compressed = true;
      entry.block = std::move(packed);
    }
  }
  if (!entry.compressed) entry.block.assign(bytes.begin(), bytes.end());
  entries.insert(at, std::move(entry));
}

std::vector<uint8_t> CPackWriter::Build() const {
  if (entries.empty()) throw CToolError("a pack needs at least one resource");
  std::vector<PackRecord> records;
  records.reserve(entries.size());
  int64_t total = pack::DataStart(int64_t(entries.size()));
  for (const Entry& e : entries) {
    PackRecord r;
    r.name = e.name;
    r.flags = e.compressed ? PACK_COMPRESSED : 0;
    r.size = e.size;
    // Plain entries record a packedSize of 0 and have no compressed flag.
    r.packedSize = e.compressed ? int32_t(e.block.size()) : 0;
    r.block = e.block;
    total += int64_t(e.block.size());
    records.push_back(std::move(r));
  }
  // Offsets in the file are signed 32-bit numbers.
  if (total > INT32_MAX) throw CToolError("the pack would be larger than 2 GiB");
  return EncodePack(records);
}

// Builds the pack first, so any CToolError comes before a file is touched.
void CPackWriter::Write(const std::filesystem::path& file) const { WriteFileBytes(file, Build()); }
