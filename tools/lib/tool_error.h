// The error the tools throw: one line of text, naming the file concerned,
// that vetra-mag prints as it stands.
#pragma once

#include <stdexcept>

class CToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
