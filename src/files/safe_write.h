// The one way the tools write a file. The bytes go to a new temporary file,
// created exclusively in the target's folder, which is flushed to the disk
// and then renamed over the target: a reader sees the old file or the whole
// new one, never part of it, and a failure leaves the old file byte for byte
// and no temporary file behind.
//
// - The temporary file is unnamed (O_TMPFILE) where the file system allows,
//   so that even a killed process leaves nothing; it gets a random name only
//   at the end, for the rename. Elsewhere it has a random name from the start,
//   created with O_EXCL and O_NOFOLLOW: nothing planted there is followed or
//   reused.
// - An existing target keeps its permission bits (and owner, where allowed).
// - A target that is a link to a regular file has that file replaced, in the
//   link's final folder; the link stays.
// - A target that exists but is not a regular file (folder, device, FIFO,
//   socket, a link to nothing) is refused, never replaced.
// - A write past the file size limit fails with its cause instead of
//   ending the process (SIGXFSZ is ignored from the first write on).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

enum class WriteTemporary {
  UNNAMED_FIRST,  // O_TMPFILE, a named temporary file where it is not supported
  NAMED,          // always a named temporary file (what other file systems get)
};

// Writes `bytes` to `file` as above. CFileError naming the file and the
// cause on failure.
void WriteFileBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                    WriteTemporary temporary = WriteTemporary::UNNAMED_FIRST);
void WriteFileText(const std::filesystem::path& file, std::string_view text);
