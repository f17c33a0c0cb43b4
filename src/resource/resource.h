// CResource: the resource store. Resources come from the pack "vetra2.dat"
// (entries plain or LZO1X-compressed) and, for names the pack lacks, from
// the folder data/ beside it; loaded resources are cached by name with a
// reference count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "format/pack_format.h"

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
  // Always 1. Bytes handed out by Get stay readable after Close.
  int Close();
  // The named resource's bytes, never null: a resource that neither the pack
  // nor the folder supplies ends the process with status 1.
  uint8_t* Get(const char* name);
  // Gives back one Get. 1 when the name was cached, else 0.
  int Release(const char* name);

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
  uint8_t* ReadPackEntry(const char* name, int32_t* sizeOut);
  uint8_t* ReadDirectoryFile(const char* name, int32_t* sizeOut);
  const CacheRecord* Find(const char* name) const;
  void FreeDirectory();

  int32_t packFileSize;      // bytes in the pack file
  int32_t packedBufferSize;  // bytes in packedBuffer
  // Blocks of records dropped by Close: still readable, freed with the store.
  std::vector<uint8_t*> retired;
};
