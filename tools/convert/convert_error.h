// The converters fail with the tools' one error: a single line that names
// the file (and, for sources, the line and column) and says what is wrong.
// The name and what is said of the source (a word quoted from it) are shown
// with control characters and bad bytes escaped, so that it stays one line.
#pragma once

#include <string>
#include <string_view>

#include "files/shown.h"
#include "lib/tool_error.h"

// "file: what"
inline CToolError FileError(std::string_view file, std::string_view what) {
  return CToolError(Shown(std::string_view(std::string(file) + ": " + std::string(what))));
}

// "file:line: what", or "file:line:column: what" when column > 0.
inline CToolError SourceError(std::string_view file, int line, int column,
                              std::string_view what) {
  std::string text(file);
  text += ':' + std::to_string(line);
  if (column > 0) text += ':' + std::to_string(column);
  text += ": ";
  text += what;
  return CToolError(Shown(std::string_view(text)));
}
