// Colours of the converters: 8-bit RGB as written in options ("#rrggbb") and
// the screen's 16-bit 5:6:5 pixels, where 0 is the transparent key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#rrggbb" (the '#' may be left out); none for anything else.
std::optional<Rgb> ParseColour(std::string_view text);

// The nearest 5:6:5 pixel to an RGB value given in 0..255 per channel
// (values outside are clamped).
uint16_t Pack565(float r, float g, float b);
inline uint16_t Pack565(Rgb c) { return Pack565(c.r, c.g, c.b); }

// The 8-bit RGB a 5:6:5 pixel stands for (each field's top bits repeated
// into the low bits, so 0x1F -> 255 and 0x3F -> 255).
Rgb Expand565(uint16_t pixel);

// The darkest pixels that are not the key: one green step, or one blue step.
inline constexpr uint16_t PIXEL_DARK_GREEN = 0x0020;
inline constexpr uint16_t PIXEL_DARK_BLUE = 0x0001;

// `pixel` unless it is the key 0; then the darker step that lies nearer to the
// wanted colour (r, g, b in 0..255), so that black stays visible.
uint16_t AvoidKey(uint16_t pixel, float r, float g, float b);

// a * (1 - t) + b * t per channel.
Rgb Mix(Rgb a, Rgb b, float t);
