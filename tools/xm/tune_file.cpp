/*
 * Compiles a tune file into an XM file. The file's bytes are viewed as text for BuildTune, failure
 * throws CToolError with BuildTune's message, and the output is written only after success.
 */
#include "xm/tune_file.h"

#include <string>
#include <string_view>
#include <vector>

#include "files/safe_read.h"
#include "files/safe_write.h"
#include "lib/tool_error.h"
#include "xm/tune_compiler.h"

void CompileTuneFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  const std::vector<uint8_t> source = ReadFileBytes(input);
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!BuildTune(text, input.filename().string(), bytes, error)) throw CToolError(error);
  WriteFileBytes(output, bytes);
}
