// CResource: the resource store. Resources come from the pack "vetra2.dat"
// (entries plain or LZO1X-compressed) and, for names the pack lacks, from
// the folder data/ beside it; loaded resources are cached by name with a
// reference count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/pack_format.h"

// The largest resource the store gives: far above what a 640 x 480 magazine
// needs (a full-screen picture is 614,404 bytes), and low enough that a
// damaged or hostile size never asks for gigabytes.
inline constexpr int32_t RESOURCE_MAX_SIZE = 64 << 20;

// Why a resource could not be had.
enum ResourceFault { RESOURCE_MISSING, RESOURCE_DAMAGED, RESOURCE_TOO_LARGE };

struct CacheRecord {
  char name[RESOURCE_NAME_LENGTH];
  uint8_t* data;
  int32_t size;  // bytes of data
  int32_t refCount;
  CacheRecord* next;
};

class CResource {
 public:
  CResource();
  ~CResource();
  CResource(const CResource&) = delete;
  CResource& operator=(const CResource&) = delete;

  // Opens the pack `name`, or directory-only mode when `name` is null.
  // 1 when the store is open (also when it already was), else 0.
  int Open(const char* name);
  // Opens a pack held in memory, as Open opens a file: the store keeps the
  // bytes until Close, so what it gives never depends on the file they were
  // read from (which may be replaced or cut short meanwhile). 1 when the
  // store is open (also when it already was), else 0.
  int OpenBytes(std::vector<uint8_t> bytes);
  // Always 1. Bytes handed out by Get stay readable after Close.
  int Close();
  // The named resource's bytes, never null: a resource that neither the pack
  // nor the folder supplies ends the process with status 1, after one line on
  // standard error that names it and says why: missing, damaged, or larger
  // than RESOURCE_MAX_SIZE (refused before any memory is asked for it).
  uint8_t* Get(const char* name);
  // Gives back one Get. 1 when the name was cached, else 0.
  int Release(const char* name);
  // Whether Get would give `name` (unpacked whole from the pack, or read
  // from data/) rather than end the run; `fault` says why not. Nothing is
  // cached and nothing is printed.
  bool Probe(const char* name, ResourceFault* fault);

  // The size in bytes of a resource held in the cache (0 when not held).
  int32_t Size(const char* name) const;
  // The bytes of a held resource as a span (empty when not held).
  std::span<uint8_t> Bytes(const char* name) const;
  // The reference count of a held resource (0 when not held).
  int32_t RefCount(const char* name) const;

  int32_t isOpen;
  int packFile;
  int32_t entryCount;
  PackEntry* entries;
  int32_t* offsets;
  uint8_t* packedBuffer;
  CacheRecord* cache;

 private:
  // What opening a pack from a file or from memory starts with: LZO ready,
  // no pack, no directory, no cache. False when LZO cannot start.
  bool StartOpening();
  // Reads `count` bytes of the pack at `offset`, from memory or the file;
  // false when they are not all there.
  bool ReadPackAt(int64_t offset, uint8_t* out, int32_t count);
  // Reads the directory of a pack of `length` bytes and builds the index;
  // false, with nothing kept, when it is no pack.
  bool ReadDirectory(int32_t length);
  void DropPackBytes();
  // Null when the pack has no such entry or cannot give it; `fault` then says
  // why when the pack lists it.
  uint8_t* ReadPackEntry(const char* name, int32_t* sizeOut, ResourceFault* fault);
  // Null when data/ has no such file or cannot give it; `fault` says when it
  // is too large.
  uint8_t* ReadDirectoryFile(const char* name, int32_t* sizeOut, ResourceFault* fault);
  const CacheRecord* Find(const char* name) const;
  void FreeDirectory();
  // Fills `slots` from `entries`; false when memory for it cannot be had.
  bool BuildIndex();
  // The first directory entry whose name equals `name`, or -1.
  int32_t FindEntry(const char* name) const;

  int32_t packFileSize;      // bytes in the pack file
  int32_t packedBufferSize;  // bytes in packedBuffer
  // The directory's hash index, built at Open: open addressing with linear
  // probing over a power-of-two number of slots, each the place of an entry
  // in `entries` or -1 when empty. Only the first entry of each name is in it.
  int32_t* slots;
  uint32_t slotMask;  // slot count - 1
  // Blocks of records dropped by Close: still readable, freed with the store.
  std::vector<uint8_t*> retired;
  // The pack's bytes when it was opened from memory (OpenBytes).
  std::vector<uint8_t> packBytes;
  bool packInMemory = false;
};
