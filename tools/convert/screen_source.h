// Sources of the exit text screen: the 4,000 bytes of 80 x 25 (character,
// attribute) pairs that the reader leaves in colour text memory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/exit_screen.h"

inline constexpr int SCREEN_COLUMNS = TEXT_SCREEN_COLUMNS;
inline constexpr int SCREEN_ROWS = TEXT_SCREEN_ROWS;
inline constexpr int SCREEN_BYTES = TEXT_SCREEN_BYTES;
inline constexpr uint8_t SCREEN_DEFAULT_ATTRIBUTE = 0x07;  // light grey on black

using TextScreen = std::array<uint8_t, SCREEN_BYTES>;

// UTF-8 text with colour markup (docs/exit-screen.md): at most 25 lines of at
// most 80 characters, each in code page 437. Throws CToolError naming
// `name`, the line and the column of the first fault.
TextScreen BuildScreenFromMarkup(std::string_view text, const std::string& name,
                                 uint8_t defaultAttribute = SCREEN_DEFAULT_ATTRIBUTE);

// ANSI art: CP437 bytes with ESC [ ... m colours and the cursor movements
// such files use, run on an 80 x 25 screen that scrolls like the console
// (what is left at the end is the screen). Reading stops at the end-of-file
// byte 1A, where a SAUCE record may follow.
TextScreen BuildScreenFromAnsi(std::string_view bytes);

// The colour for a name ("yellow", "lightblue", ...) or a number 0..15.
std::optional<int> ParseTextColour(std::string_view name);
