// The sound kit's files: binfile, a readable, seekable stream of bytes, and
// mbinfile, one over bytes in memory that it does not own.
#pragma once

#include <cstdint>

class binfile {
 public:
  virtual ~binfile() = default;

  // Reads up to `count` bytes at the position and moves past them: the
  // number read, fewer at the end, 0 when closed.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  // Moves to `position` bytes from the start: 1, or 0 when it lies outside
  // the file (the position is then unchanged).
  virtual int Seek(int32_t position) = 0;
  virtual int32_t Tell() const = 0;
  virtual int32_t Length() const = 0;
  bool Eof() const { return Tell() >= Length(); }
  virtual void Close() = 0;
};

// A read-only memory file. The bytes stay the caller's and must outlive the
// view's use; closing or destroying the view leaves them as they are.
class mbinfile : public binfile {
 public:
  mbinfile() = default;
  mbinfile(const void* bytes, int32_t length) { Open(bytes, length); }
  mbinfile(const mbinfile&) = delete;
  mbinfile& operator=(const mbinfile&) = delete;

  // Opens the view over `length` bytes: 1, or 0 for a null pointer with a
  // non-zero length or a negative length (the view is then closed).
  int Open(const void* bytes, int32_t length);
  int32_t Read(void* buffer, int32_t count) override;
  int Seek(int32_t position) override;
  int32_t Tell() const override { return position; }
  int32_t Length() const override { return length; }
  void Close() override;

 private:
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  int32_t position = 0;
};
