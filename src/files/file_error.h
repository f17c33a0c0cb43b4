// The error that the file library throws: one line of text that names the
// file and the cause ("…: cannot write: No space left on device"). The tools
// report it as any other error of theirs (status 1); the reader's settings
// turn it into a notice.
#pragma once

#include <stdexcept>

class CFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
