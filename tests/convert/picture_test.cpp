#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "convert/commands.h"
#include "convert/convert_error.h"
#include "files/safe_read.h"
#include "convert/picture.h"
#include "convert/png_file.h"
#include "support/headless.h"
#include "video/image16.h"

namespace {

RgbaImage Filled(int width, int height, Rgb colour, uint8_t alpha = 255) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.hasAlpha = alpha != 255;
  image.rgba.resize(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = alpha;
    }
  }
  return image;
}

// A picture with smooth ramps in all three channels (blue never dark, so
// that no pixel is near the key).
RgbaImage Ramps(int width, int height) {
  RgbaImage image = Filled(width, height, {});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = uint8_t(x * 255 / (width - 1));
      p[1] = uint8_t(y * 255 / (height - 1));
      p[2] = uint8_t(64 + (x + y) * 191 / (width + height - 2));
    }
  }
  return image;
}

uint16_t PixelAt(std::vector<uint8_t>& btm, int x, int y) {
  Image16 view = ImageFromBytes(btm.data(), int64_t(btm.size()));
  return view.pixels[size_t(y) * view.width + x];
}

}  // namespace

// PNG -> .btm -> PNG through the files and the reader's own picture view:
// the size is in the header and every pixel stays within the 5:6:5 steps
// (plain rounding: half a step; dithered: the error that diffusion carries).
TEST(Picture, RoundTripKeepsPixelsWithinQuantisation) {
  TempDir dir;
  const RgbaImage original = Ramps(67, 43);
  const std::string png = (dir.Path() / "ramps.png").string();
  WritePng(png, original);

  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither ? "dithered" : "rounded");
    ImageCommand toBtm;
    toBtm.input = png;
    toBtm.output = (dir.Path() / "ramps.btm").string();
    toBtm.noDither = !dither;
    std::ostringstream report;
    RunImageCommand(toBtm, report);

    std::vector<uint8_t> btm = ReadFileBytes(toBtm.output);
    ASSERT_EQ(btm.size(), 4u + 67 * 43 * 2);
    Image16 view = ImageFromBytes(btm.data(), int64_t(btm.size()));
    EXPECT_EQ(view.width, 67);
    EXPECT_EQ(view.height, 43);

    ImageCommand toPng;
    toPng.input = toBtm.output;
    toPng.output = (dir.Path() / "back.png").string();
    RunImageCommand(toPng, report);
    const RgbaImage back = ReadPng(toPng.output);
    ASSERT_EQ(back.width, 67);
    ASSERT_EQ(back.height, 43);

    const int limitRb = dither ? 12 : 4, limitG = dither ? 6 : 2;
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < 43; ++y) {
      for (int x = 0; x < 67; ++x) {
        const uint8_t* a = original.At(x, y);
        const uint8_t* b = back.At(x, y);
        ASSERT_LE(std::abs(a[0] - b[0]), limitRb) << x << "," << y;
        ASSERT_LE(std::abs(a[1] - b[1]), limitG) << x << "," << y;
        ASSERT_LE(std::abs(a[2] - b[2]), limitRb) << x << "," << y;
        EXPECT_EQ(b[3], 255);
        for (int k = 0; k < 3; ++k) sum[k] += b[k] - a[k];
      }
    }
    if (dither) {
      // Diffusion keeps the tone: the mean error over the picture is tiny.
      for (int k = 0; k < 3; ++k) EXPECT_LT(std::abs(sum[k] / (67 * 43)), 0.5) << k;
    }
  }
}

// A flat colour between two 5:6:5 levels dithers to a mix whose mean is the
// colour; without dithering it is one flat level.
TEST(Picture, DitheringKeepsTheToneOfAFlatColour) {
  const RgbaImage flat = Filled(32, 32, {100, 150, 200});
  for (bool dither : {false, true}) {
    PictureOptions options;
    options.dither = dither;
    std::vector<uint8_t> btm = PictureToBtm(flat, options);
    double red = 0;
    std::set<uint16_t> values;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        values.insert(PixelAt(btm, x, y));
        red += Expand565(PixelAt(btm, x, y)).r;
      }
    }
    if (dither) {
      EXPECT_GT(values.size(), 1u);
      EXPECT_NEAR(red / (32 * 32), 100.0, 0.5);
    } else {
      EXPECT_EQ(values.size(), 1u);
    }
  }
}

// The key 0 is given only where it is meant: transparent pixels (alpha below
// half) and the chosen key colour. Anything else that would round to 0 is
// moved to the nearest darkest visible pixel.
TEST(Picture, KeyOnlyWhereMeant) {
  struct Case {
    const char* what;
    Rgb colour;
    uint8_t alpha;
    bool keyMagenta;
    uint16_t expected;
    bool exact;  // no rounding error to diffuse: the same when dithered
  };
  const Case cases[] = {
      {"opaque black", {0, 0, 0}, 255, false, PIXEL_DARK_GREEN, true},
      {"near-black blue", {0, 0, 4}, 255, false, PIXEL_DARK_BLUE, false},
      {"dark grey rounds to a visible pixel", {12, 12, 12}, 255, false, 0x0861, false},
      {"fully transparent", {200, 10, 10}, 0, false, 0, true},
      {"alpha just below half", {200, 10, 10}, 127, false, 0, true},
      {"alpha at half is opaque", {255, 255, 255}, 128, false, 0xFFFF, true},
      {"key colour", {255, 0, 255}, 255, true, 0, true},
      {"magenta without the key", {255, 0, 255}, 255, false, 0xF81F, true},
      {"black with a key colour", {0, 0, 0}, 255, true, PIXEL_DARK_GREEN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureOptions options;
    if (c.keyMagenta) options.key = Rgb{255, 0, 255};
    for (bool dither : {false, true}) {
      options.dither = dither;
      std::vector<uint8_t> btm = PictureToBtm(Filled(5, 4, c.colour, c.alpha), options);
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
          if (dither && !c.exact) {
            ASSERT_NE(PixelAt(btm, x, y), 0) << x << "," << y;  // dithered, still visible
          } else {
            ASSERT_EQ(PixelAt(btm, x, y), c.expected) << x << "," << y;
          }
        }
      }
    }
  }
}

// Transparent pixels pass no error on: whatever colour they carry, the
// visible pixels around them come out the same.
TEST(Picture, TransparentPixelsDoNotBleed) {
  RgbaImage a = Filled(16, 16, {90, 91, 92});
  RgbaImage b = a;
  for (int y = 4; y < 12; ++y) {
    for (int x = 4; x < 12; ++x) {
      a.At(x, y)[3] = 0;
      b.At(x, y)[3] = 0;
      b.At(x, y)[0] = 255;  // hidden colour
    }
  }
  EXPECT_EQ(PictureToBtm(a, {}), PictureToBtm(b, {}));
}

TEST(Picture, BtmToPngShowsTheKeyAsTransparentOrBlack) {
  std::vector<uint8_t> btm = {2, 0, 1, 0, 0x00, 0x00, 0x1F, 0xF8};  // key, red
  for (bool transparent : {false, true}) {
    const RgbaImage image = BtmToPicture(btm, transparent, "two.btm");
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(image.At(0, 0)[3], transparent ? 0 : 255);
    EXPECT_EQ(image.At(0, 0)[0], 0);
    EXPECT_EQ(image.At(1, 0)[0], 255);
    EXPECT_EQ(image.At(1, 0)[3], 255);
  }
}

// Damaged input gets one line that names the file.
TEST(Picture, DamagedInputNamesTheFile) {
  TempDir dir;
  const auto write = [&](const char* name, std::vector<uint8_t> bytes) {
    dir.Write(name, bytes);
    return (dir.Path() / name).string();
  };
  std::vector<uint8_t> truncatedPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  const std::string cases[] = {
      write("short.btm", {4, 0, 4, 0, 1, 2, 3}),
      write("empty.btm", {0, 0, 5, 0}),
      write("broken.png", truncatedPng),
      write("notes.txt", {'h', 'i'}),
      (dir.Path() / "missing.png").string(),
  };
  for (const std::string& path : cases) {
    ImageCommand command;
    command.input = path;
    command.output = (dir.Path() / "out").string();
    std::ostringstream report;
    try {
      RunImageCommand(command, report);
      ADD_FAILURE() << path << " was accepted";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}
