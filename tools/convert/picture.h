// Pictures for the reader: PNG (as RGBA) to the .btm layout of Image16 and
// back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/colour.h"
#include "convert/png_file.h"

struct PictureOptions {
  // Spread each pixel's rounding error to its neighbours (Floyd-Steinberg,
  // serpentine), so that gradients keep their tone in 5:6:5.
  bool dither = true;
  // Pixels of exactly this colour become the key 0 (transparent in sprites
  // and keyed page pictures).
  std::optional<Rgb> key;
  // Partly transparent pixels that stay (alpha of 50% or more) are blended
  // over this colour; without it their colour is taken as it stands.
  std::optional<Rgb> matte;
};

// The .btm bytes (width, height, then the 5:6:5 pixels, little-endian) of
// `image`. Pixels with alpha below 50% and pixels of the key colour become 0
// and pass no error to their neighbours; every other pixel that would round
// to 0 becomes the nearest darkest non-key pixel instead.
std::vector<uint8_t> PictureToBtm(const RgbaImage& image, const PictureOptions& options);

// The picture in .btm bytes as RGBA. With `keyTransparent`, pixels of value 0
// come out fully transparent; otherwise black. Throws CToolError, naming
// `name`, when the bytes do not hold a whole picture.
RgbaImage BtmToPicture(std::vector<uint8_t> bytes, bool keyTransparent, const std::string& name);
