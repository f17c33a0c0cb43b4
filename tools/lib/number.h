// Whole numbers as authors write them: in page markup, in the manifest's
// options, in tunes and screens. Each is read into a range that its caller
// names, so that no number an author writes can overflow what holds it, and
// every refusal says the range.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `text` as a whole number from `low` to `high`: decimal digits after an
// optional '-', nothing else. Nothing when it is not one, or lies outside.
std::optional<int> ReadWholeNumber(std::string_view text, int low, int high);

// The refusal of `text` for WHAT: "WHAT wants a whole number from LOW to
// HIGH, not 'TEXT'", with the text shown safely and cut when it is long.
std::string NumberProblem(std::string_view what, std::string_view text, int low, int high);
