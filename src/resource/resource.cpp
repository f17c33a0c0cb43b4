#include "resource/resource.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/dos.h"

namespace {

using pack::NameEquals;

// A name that could reach outside the resource folder is never looked up
// there: separators, drive colons and "..". Only the first 12 characters
// build the path, so only they are examined.
bool SafeDirectoryName(const char* name) {
  return pack::StaysInFolder(std::string_view(name, ::strnlen(name, RESOURCE_NAME_LENGTH)));
}

// A hash of a name as names compare: its first 12 characters up to a NUL,
// letter case ignored (FNV-1a, 32 bits).
uint32_t NameHash(const char* name) {
  uint32_t h = 2166136261u;
  for (int i = 0; i < RESOURCE_NAME_LENGTH && name[i] != '\0'; ++i) {
    h = (h ^ uint8_t(pack::LowerAscii(name[i]))) * 16777619u;
  }
  return h;
}

// The name as one line of plain text for a message.
void AppendPrintable(char* out, size_t room, const char* name) {
  size_t n = std::strlen(out);
  for (int i = 0; i < RESOURCE_NAME_LENGTH && name[i] != '\0' && n + 1 < room; ++i) {
    char c = name[i];
    out[n++] = (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  out[n] = '\0';
}

// Ends the run for a resource that cannot be had, with one line on standard
// error that names it and says why.
[[noreturn]] void EndForFault(const char* name, ResourceFault fault) {
  char line[96];
  switch (fault) {
    case RESOURCE_DAMAGED:
      std::strcpy(line, "vetra: damaged resource: ");
      break;
    case RESOURCE_TOO_LARGE:
      std::strcpy(line, "vetra: resource too large: ");
      break;
    default:
      std::strcpy(line, "vetra: missing resource: ");
      break;
  }
  AppendPrintable(line, 64, name);
  if (fault == RESOURCE_TOO_LARGE) std::strcat(line, " (over 64 MiB)");
  std::strcat(line, "\n");
  WriteStderr(line);
  ExitProcess(1);
}

}  // namespace

CResource::CResource()
    : isOpen(0),
      packFile(-1),
      entryCount(0),
      entries(nullptr),
      offsets(nullptr),
      packedBuffer(nullptr),
      cache(nullptr),
      packFileSize(0),
      packedBufferSize(0),
      slots(nullptr),
      slotMask(0) {}

CResource::~CResource() {
  Close();
  for (uint8_t* block : retired) delete[] block;
}

void CResource::FreeDirectory() {
  delete[] entries;
  delete[] offsets;
  delete[] packedBuffer;
  delete[] slots;
  entries = nullptr;
  offsets = nullptr;
  packedBuffer = nullptr;
  packedBufferSize = 0;
  slots = nullptr;
  slotMask = 0;
}

bool CResource::BuildIndex() {
  // At least twice as many slots as entries keeps probe chains short.
  uint64_t capacity = 2;
  while (capacity < 2 * uint64_t(entryCount)) capacity *= 2;
  slots = new (std::nothrow) int32_t[size_t(capacity)];
  if (slots == nullptr) return false;
  std::fill_n(slots, size_t(capacity), int32_t(-1));
  slotMask = uint32_t(capacity - 1);
  for (int32_t i = 0; i < entryCount; ++i) {
    uint32_t s = NameHash(entries[i].name) & slotMask;
    while (slots[s] >= 0 && !NameEquals(entries[slots[s]].name, entries[i].name)) {
      s = (s + 1) & slotMask;
    }
    // A name already listed keeps its first entry.
    if (slots[s] < 0) slots[s] = i;
  }
  return true;
}

int32_t CResource::FindEntry(const char* name) const {
  if (slots == nullptr) return -1;
  for (uint32_t s = NameHash(name) & slotMask; slots[s] >= 0; s = (s + 1) & slotMask) {
    if (NameEquals(entries[slots[s]].name, name)) return slots[s];
  }
  return -1;
}

bool CResource::ReadPackAt(int64_t offset, uint8_t* out, int32_t count) {
  if (count < 0 || offset < 0) return false;
  if (packInMemory) {
    if (offset + count > int64_t(packBytes.size())) return false;
    if (count > 0) std::memcpy(out, packBytes.data() + offset, size_t(count));
    return true;
  }
  if (offset > INT32_MAX) return false;
  return FileSeek(packFile, int32_t(offset)) == 0 && FileRead(packFile, out, count) == count;
}

bool CResource::StartOpening() {
  if (lzo_init() != LZO_E_OK) return false;
  packFile = -1;
  entryCount = 0;
  packFileSize = 0;
  cache = nullptr;
  FreeDirectory();
  return true;
}

int CResource::Open(const char* name) {
  if (isOpen == 1) return 1;
  if (!StartOpening()) return 0;
  if (name == nullptr) {
    isOpen = 1;
    return 1;
  }

  int file = FileOpen(name);
  if (file < 0) return 0;
  packFile = file;
  if (ReadDirectory(FileLength(file))) return 1;
  FileClose(file);
  packFile = -1;
  return 0;
}

int CResource::OpenBytes(std::vector<uint8_t> bytes) {
  if (isOpen == 1) return 1;
  if (!StartOpening()) return 0;
  // Only a length that 32 bits hold is a pack's, as for a file.
  if (bytes.size() > size_t(INT32_MAX)) return 0;
  const auto length = int32_t(bytes.size());
  packBytes = std::move(bytes);
  packInMemory = true;
  if (ReadDirectory(length)) return 1;
  DropPackBytes();
  return 0;
}

void CResource::DropPackBytes() {
  std::vector<uint8_t>().swap(packBytes);
  packInMemory = false;
}

bool CResource::ReadDirectory(int32_t length) {
  auto fail = [&] {
    FreeDirectory();
    entryCount = 0;
    return false;
  };
  uint8_t countBytes[4];
  if (length < 4 || !ReadPackAt(0, countBytes, 4)) return fail();
  int32_t count = 0;
  pack::LoadCount(countBytes, count);
  // A count of 0 or less, or a directory longer than the file, is no pack.
  const int64_t dataStart = pack::DataStart(count);
  if (count <= 0 || dataStart > length) return fail();

  std::vector<uint8_t> raw;
  entries = new (std::nothrow) PackEntry[size_t(count)];
  offsets = new (std::nothrow) int32_t[size_t(count)];
  if (entries == nullptr || offsets == nullptr) return fail();
  raw.resize(size_t(count) * pack::ENTRY_BYTES);
  if (!ReadPackAt(4, raw.data(), int32_t(raw.size()))) return fail();

  int64_t running = dataStart;
  int32_t largestPacked = 0;
  for (int32_t i = 0; i < count; ++i) {
    PackEntry entry{};
    pack::LoadEntry(std::span(raw).subspan(size_t(i) * pack::ENTRY_BYTES), entry);
    entries[i] = entry;
    const int32_t stored = pack::StoredLength(entry);
    // A block can only begin in the data area and at an offset that 32 bits
    // hold; damaged lengths before it (negative, huge) give -1, never read.
    offsets[i] = running >= dataStart && running <= INT32_MAX ? int32_t(running) : -1;
    running += stored;
    // Only a block that lies within the file can ever be unpacked, so only
    // such blocks size the shared buffer.
    bool fits = stored >= 0 && offsets[i] >= 0 && int64_t(offsets[i]) + stored <= length;
    if (pack::IsCompressed(entry) && fits && entry.packedSize <= RESOURCE_MAX_SIZE &&
        entry.packedSize > largestPacked) {
      largestPacked = entry.packedSize;
    }
  }

  if (largestPacked > 0) {
    packedBuffer = new (std::nothrow) uint8_t[size_t(largestPacked)];
    if (packedBuffer == nullptr) return fail();
    packedBufferSize = largestPacked;
  }
  entryCount = count;
  if (!BuildIndex()) return fail();
  packFileSize = length;
  isOpen = 1;
  return true;
}

int CResource::Close() {
  if (isOpen == 0) return 1;
  while (cache != nullptr) {
    CacheRecord* next = cache->next;
    retired.push_back(cache->data);
    delete cache;
    cache = next;
  }
  FreeDirectory();
  if (packFile != -1) FileClose(packFile);
  packFile = -1;
  DropPackBytes();
  entryCount = 0;
  isOpen = 0;
  return 1;
}

uint8_t* CResource::ReadPackEntry(const char* name, int32_t* sizeOut, ResourceFault* fault) {
  const int32_t i = FindEntry(name);
  if (i < 0) return nullptr;
  *fault = RESOURCE_DAMAGED;
  const PackEntry& entry = entries[i];
  const bool compressed = pack::IsCompressed(entry);
  const int32_t stored = pack::StoredLength(entry);
  if (entry.size <= 0 || stored < 0 || offsets[i] < 0) return nullptr;
  if (int64_t(offsets[i]) + stored > packFileSize) return nullptr;
  // More than LZO1X can give from that many bytes: the size is damaged, and
  // a block for it is never allocated.
  if (compressed && int64_t(entry.size) > int64_t(stored) * pack::MAX_EXPANSION) return nullptr;
  if (entry.size > RESOURCE_MAX_SIZE || stored > RESOURCE_MAX_SIZE) {
    *fault = RESOURCE_TOO_LARGE;
    return nullptr;
  }
  if (compressed && stored > packedBufferSize) return nullptr;

  uint8_t* block = new (std::nothrow) uint8_t[size_t(entry.size)];
  if (block == nullptr) return nullptr;
  bool ok;
  if (compressed) {
    ok = ReadPackAt(offsets[i], packedBuffer, stored);
    if (ok) {
      // The safe decompressor stops at the block's end instead of writing
      // past it, so a damaged entry fails here.
      lzo_uint unpacked = lzo_uint(entry.size);
      int r = lzo1x_decompress_safe(packedBuffer, lzo_uint(stored), block, &unpacked, nullptr);
      ok = r == LZO_E_OK && unpacked == lzo_uint(entry.size);
    }
  } else {
    ok = ReadPackAt(offsets[i], block, stored);
  }
  if (!ok) {
    delete[] block;
    return nullptr;
  }
  *sizeOut = entry.size;
  return block;
}

uint8_t* CResource::ReadDirectoryFile(const char* name, int32_t* sizeOut, ResourceFault* fault) {
  if (!SafeDirectoryName(name)) return nullptr;
  char path[sizeof pack::DATA_FOLDER + 1 + RESOURCE_NAME_LENGTH] = {};
  std::strcpy(path, pack::DATA_FOLDER);
  std::strcat(path, "\\");
  std::strncat(path, name, RESOURCE_NAME_LENGTH);
  int file = FileOpen(path);
  if (file < 0) return nullptr;
  int32_t length = FileLength(file);
  if (length > RESOURCE_MAX_SIZE) {
    FileClose(file);
    *fault = RESOURCE_TOO_LARGE;
    return nullptr;
  }
  uint8_t* block = length > 0 ? new (std::nothrow) uint8_t[size_t(length)] : nullptr;
  if (block == nullptr) {
    FileClose(file);
    return nullptr;
  }
  if (FileRead(file, block, length) != length) {
    FileClose(file);
    delete[] block;
    return nullptr;
  }
  FileClose(file);
  *sizeOut = length;
  return block;
}

bool CResource::Probe(const char* name, ResourceFault* fault) {
  *fault = RESOURCE_MISSING;
  int32_t size = 0;
  uint8_t* block = ReadPackEntry(name, &size, fault);
  if (block == nullptr) block = ReadDirectoryFile(name, &size, fault);
  const bool ok = block != nullptr;
  delete[] block;
  return ok;
}

uint8_t* CResource::Get(const char* name) {
  for (CacheRecord* r = cache; r != nullptr; r = r->next) {
    if (NameEquals(r->name, name)) {
      r->refCount += 1;
      return r->data;
    }
  }
  int32_t size = 0;
  ResourceFault fault = RESOURCE_MISSING;
  uint8_t* block = ReadPackEntry(name, &size, &fault);
  if (block == nullptr) block = ReadDirectoryFile(name, &size, &fault);
  auto* record = block != nullptr ? new (std::nothrow) CacheRecord : nullptr;
  if (record == nullptr) {
    delete[] block;
    EndForFault(name, fault);
  }
  std::memset(record->name, 0, sizeof record->name);
  for (int i = 0; i < RESOURCE_NAME_LENGTH && name[i] != '\0'; ++i) record->name[i] = name[i];
  record->data = block;
  record->size = size;
  record->refCount = 1;
  record->next = cache;
  cache = record;
  return block;
}

int CResource::Release(const char* name) {
  CacheRecord** link = &cache;
  while (*link != nullptr && !NameEquals((*link)->name, name)) link = &(*link)->next;
  CacheRecord* record = *link;
  if (record == nullptr) return 0;
  record->refCount -= 1;
  if (record->refCount == 0) {
    *link = record->next;
    delete[] record->data;
    delete record;
  }
  return 1;
}

const CacheRecord* CResource::Find(const char* name) const {
  for (const CacheRecord* r = cache; r != nullptr; r = r->next) {
    if (NameEquals(r->name, name)) return r;
  }
  return nullptr;
}

int32_t CResource::Size(const char* name) const {
  const CacheRecord* r = Find(name);
  return r != nullptr ? r->size : 0;
}

std::span<uint8_t> CResource::Bytes(const char* name) const {
  const CacheRecord* r = Find(name);
  if (r == nullptr) return {};
  return {r->data, size_t(r->size)};
}

int32_t CResource::RefCount(const char* name) const {
  const CacheRecord* r = Find(name);
  return r != nullptr ? r->refCount : 0;
}
