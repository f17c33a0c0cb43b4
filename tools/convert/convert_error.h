// The one kind of failure the converters report: a single line that names the
// file (and, for sources, the line and column) and says what is wrong.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vetra::convert {

class CConvertError : public std::runtime_error {
 public:
  explicit CConvertError(const std::string& message) : std::runtime_error(message) {}
};

// "file: what"
inline CConvertError FileError(std::string_view file, std::string_view what) {
  return CConvertError(std::string(file) + ": " + std::string(what));
}

// "file:line: what", or "file:line:column: what" when column > 0.
inline CConvertError SourceError(std::string_view file, int line, int column,
                                 std::string_view what) {
  std::string text(file);
  text += ':' + std::to_string(line);
  if (column > 0) text += ':' + std::to_string(column);
  text += ": ";
  text += what;
  return CConvertError(text);
}

}  // namespace vetra::convert
