// The errors the tools throw: one line of text, naming the file concerned,
// that vetra-mag prints as it stands.
#pragma once

#include <stdexcept>

// vetra-mag's exit statuses: the one list that --help and docs/vetra-mag.md give.
inline constexpr int TOOL_DONE = 0;         // done
inline constexpr int TOOL_FAILED = 1;       // the magazine (or a file) has errors
inline constexpr int TOOL_WRONG_USAGE = 2;  // the command was called the wrong way

// A file or the magazine has errors: status 1.
class CToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command was called the wrong way (a folder that must be empty is not,
// an option that cannot be): status 2.
class CUsageError : public CToolError {
 public:
  using CToolError::CToolError;
};
