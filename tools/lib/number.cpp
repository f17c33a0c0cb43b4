/*
 * Reads whole numbers within a caller's range and words the refusal of one.
 */
#include "lib/number.h"

#include <charconv>

#include "files/shown.h"

namespace {

// How much of a refused word a message quotes.
constexpr size_t SHOWN_LENGTH = 24;

}  // namespace

std::optional<int> ReadWholeNumber(std::string_view text, int low, int high) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  // from_chars accepts a leading '-' but no '+' or spaces, and must use every character. Too many
  // digits give an error code, and so nothing.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return int(value);
}

std::string NumberProblem(std::string_view what, std::string_view text, int low, int high) {
  std::string shown = Shown(text.substr(0, SHOWN_LENGTH));
  // "..." marks a word cut at 24 characters.
  if (text.size() > SHOWN_LENGTH) shown += "...";
  return std::string(what) + " wants a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not '" + shown + "'";
}
