// The picture generator's output: the sizes, places and transparency the reader
// relies on, colours that survive the 16-bit conversion, and the same bytes on
// every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "art/pictures.h"
#include "convert/png_file.h"
#include "lib/tool_error.h"

namespace fs = std::filesystem;
using PngImage = RgbaImage;

namespace {

// The folder name carries the tag and the process id, so parallel test processes keep apart.
// Anything left there from an earlier run is removed first.
fs::path MakeTempDir(const char* tag) {
  fs::path p = fs::temp_directory_path() /
               (std::string("vetra_art_") + tag + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// The picture at `file`; nothing (and a failure) when it cannot be read.
std::optional<PngImage> ReadPicture(const fs::path& file) {
  try {
    return ReadPng(file.string());
  } catch (const std::runtime_error& x) {
    // ADD_FAILURE records a failure without ending the test, so the caller's own checks still run
    // on the empty result.
    ADD_FAILURE() << x.what();
    return std::nullopt;
  }
}

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  // The file is read whole, as bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Generation runs once for the whole suite, into one folder, and every test reads those files and
// names_. SetUp stops each test with the generator's error when generation failed.
class ArtOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder lives on the heap, so it is made in SetUpTestSuite and deleted in
    // TearDownTestSuite after its files are removed.
    dir_ = new fs::path(MakeTempDir("a"));
    GenerateOptions o;
    o.outDir = dir_->string();
    o.paletteFile = (*dir_ / "palette.txt").string();
    std::string error;
    // names_ receives the file names of the pictures written. palette.txt is written beside them
    // but is not listed, which is why the byte comparisons add it by hand.
    ok_ = GenerateAll(o, &names_, &error);
    error_ = error;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }
  void SetUp() override { ASSERT_TRUE(ok_) << error_; }

  // A picture that cannot be read has already been reported; the empty image returned lets the
  // test go on to its size checks.
  static PngImage Load(const std::string& name) { return ReadPicture(*dir_ / name).value_or(PngImage{}); }
  static uint8_t Alpha(const PngImage& img, int x, int y) {
    // Each row is width * 4 bytes and alpha is each pixel's fourth byte. In a 10-pixel-wide image,
    // (2, 1) reads byte (1 * 10 + 2) * 4 + 3 = 51.
    return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
  }

  static inline fs::path* dir_ = nullptr;
  static inline bool ok_ = false;
  static inline std::string error_;
  static inline std::vector<std::string> names_;
};

TEST_F(ArtOutput, ScreenPicturesHaveTheReadersSizesAndPlaces) {
  struct Case {
    const char* name;
    int x, y;       // where the reader puts it
    int w, h;       // exact size, or 0 for "any size that stays on screen"
  };
  // Without an exact size, the picture must still end on screen. s_exit.png at (542, 28) may be at
  // most 98 pixels wide and 452 high.
  const Case cases[] = {
      {"s_panel.png", 0, 0, 640, 480},  {"s_cover.png", 0, 0, 640, 480},
      {"s_endcov.png", 0, 0, 640, 480}, {"s_help.png", 127, 25, 0, 0},
      {"s_msx.png", 35, 21, 0, 0},      {"s_menu.png", 326, 26, 0, 0},
      {"s_back.png", 435, 15, 0, 0},    {"s_exit.png", 542, 28, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PngImage img = Load(c.name);
    EXPECT_FALSE(img.hasAlpha) << "opaque pictures carry no alpha";
    if (c.w) {
      EXPECT_EQ(img.width, c.w);
      EXPECT_EQ(img.height, c.h);
    } else {
      EXPECT_GT(img.width, 0);
      EXPECT_GT(img.height, 0);
      EXPECT_LE(c.x + img.width, 640);
      EXPECT_LE(c.y + img.height, 480);
    }
  }
}

TEST_F(ArtOutput, HighlightsLineUpWithThePanel) {
  // Each highlight is cut from a lit panel: its outer row and column lie on the
  // button's casing, which lighting leaves alone, so they match the panel exactly.
  const PngImage panel = Load("s_panel.png");
  struct Case {
    const char* name;
    int x, y;
  };
  for (const Case& c : {Case{"s_help.png", 127, 25}, Case{"s_msx.png", 35, 21},
                        Case{"s_menu.png", 326, 26}, Case{"s_back.png", 435, 15}}) {
    SCOPED_TRACE(c.name);
    const PngImage hl = Load(c.name);
    // Only red, green and blue are compared: highlight pixel (hx, hy) against panel pixel (c.x +
    // hx, c.y + hy). For s_help.png, (0, 0) meets panel pixel (127, 25).
    auto same = [&](int hx, int hy) {
      const size_t a = (static_cast<size_t>(hy) * hl.width + hx) * 4;
      const size_t b = (static_cast<size_t>(c.y + hy) * panel.width + (c.x + hx)) * 4;
      return std::equal(hl.rgba.begin() + a, hl.rgba.begin() + a + 3, panel.rgba.begin() + b);
    };
    for (int x = 0; x < hl.width; ++x) EXPECT_TRUE(same(x, 0)) << "top row, column " << x;
    for (int y = 0; y < hl.height; ++y) EXPECT_TRUE(same(0, y)) << "left column, row " << y;
    // Matching casings alone would also pass a plain copy of the panel, so at least one pixel must
    // differ.
    bool differs = false;
    for (int y = 0; y < hl.height && !differs; ++y)
      for (int x = 0; x < hl.width && !differs; ++x) differs = !same(x, y);
    EXPECT_TRUE(differs) << "the highlight lights nothing";
  }
}

TEST_F(ArtOutput, PointersAreShapesOnTransparentGround) {
  for (const char* name : {"s_strz_n.png", "s_strz_l.png", "s_strz_r.png"}) {
    SCOPED_TRACE(name);
    const PngImage img = Load(name);
    ASSERT_TRUE(img.hasAlpha);
    EXPECT_GE(img.width, 12);
    EXPECT_LE(img.width, 32);
    EXPECT_GE(img.height, 12);
    EXPECT_LE(img.height, 32);
    // The tip is the hot spot, at the top-left pixel; the corners beside it are clear.
    EXPECT_EQ(Alpha(img, 0, 0), 255);
    EXPECT_EQ(Alpha(img, img.width - 1, 0), 0);
    EXPECT_EQ(Alpha(img, 0, img.height - 1), 0);
    // The reader keys on colour 0: alpha is all or nothing.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t a = Alpha(img, x, y);
        ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
      }
  }
}

TEST_F(ArtOutput, EveryColourIsA16BitColourAndNoneTurnsSeeThrough) {
  // A kept pixel whose 5:6:5 value is 0 would vanish in a keyed sprite or picture.
  for (const std::string& name : names_) {
    SCOPED_TRACE(name);
    const PngImage img = Load(name);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      if (img.rgba[i + 3] == 0) continue;
      // Each channel is reduced to 5, 6 or 5 bits, and expanding it again by repeating its top
      // bits must give back the same byte. For example, 255 reduces to 31 and expands to 248 | 7 =
      // 255, while 250 would also expand to 255 and so fails.
      const int r = img.rgba[i] >> 3, g = img.rgba[i + 1] >> 2, b = img.rgba[i + 2] >> 3;
      // Not only pure black fails: any kept pixel dark enough to reduce to zero does, such as (7,
      // 3, 7).
      ASSERT_FALSE(r == 0 && g == 0 && b == 0) << "pixel " << i / 4;
      ASSERT_EQ(img.rgba[i], (r << 3) | (r >> 2));
      ASSERT_EQ(img.rgba[i + 1], (g << 2) | (g >> 4));
      ASSERT_EQ(img.rgba[i + 2], (b << 3) | (b >> 2));
    }
  }
}

TEST_F(ArtOutput, ArticlePicturesFitPagesAndHaveShortNames) {
  std::vector<std::string> articles;
  // Article pictures are the names not starting with s_; rfind at position 0 matches only a
  // prefix.
  for (const std::string& n : names_)
    if (n.rfind("s_", 0) != 0) articles.push_back(n);
  ASSERT_GE(articles.size(), 8u);
  int transparent = 0;
  for (const std::string& name : articles) {
    SCOPED_TRACE(name);
    // Names fit 8.3: at most 12 characters, with the dot no later than index 8, as in
    // abcdefgh.png.
    EXPECT_LE(name.size(), 12u);
    const auto dot = name.find('.');
    ASSERT_NE(dot, std::string::npos);
    EXPECT_LE(dot, 8u);
    const PngImage img = Load(name);
    EXPECT_GE(img.width, 120);
    EXPECT_GE(img.height, 60);
    EXPECT_LE(img.width, 320);
    EXPECT_LE(img.height, 240);
    if (img.hasAlpha) {
      ++transparent;
      bool clear = false;
      for (size_t i = 3; i < img.rgba.size() && !clear; i += 4) clear = img.rgba[i] == 0;
      EXPECT_TRUE(clear) << "a picture with alpha has see-through parts";
    }
  }
  EXPECT_GE(transparent, 2);
}

TEST_F(ArtOutput, SecondRunWritesTheSameBytes) {
  const fs::path again = MakeTempDir("b");
  GenerateOptions o;
  o.outDir = again.string();
  o.paletteFile = (again / "palette.txt").string();
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(GenerateAll(o, &names, &error)) << error;
  // The names must come in the same order, then every file must match byte for byte, palette
  // included.
  EXPECT_EQ(names, names_);
  names.push_back("palette.txt");
  for (const std::string& n : names) EXPECT_EQ(ReadAll(again / n), ReadAll(*dir_ / n)) << n;
  fs::remove_all(again);
}

TEST_F(ArtOutput, CommittedPicturesAreUpToDate) {
  // The magazine's sources hold what the generator draws: same pixels, same palette.
  const fs::path mag = fs::path(VETRA_SOURCE_DIR) / "mag";
  // Pictures are compared decoded, so size, alpha flag and pixels must match while the PNG
  // encoding may differ. The palette is compared byte for byte.
  for (const std::string& n : names_) {
    SCOPED_TRACE(n);
    const auto committed = ReadPicture(mag / "pictures" / n);
    ASSERT_TRUE(committed.has_value()) << "missing; redraw with the build's art target";
    const PngImage fresh = Load(n);
    EXPECT_EQ(committed->width, fresh.width);
    EXPECT_EQ(committed->height, fresh.height);
    EXPECT_EQ(committed->hasAlpha, fresh.hasAlpha);
    EXPECT_TRUE(committed->rgba == fresh.rgba) << "differs; redraw with the build's art target";
  }
  EXPECT_EQ(ReadAll(mag / "palette.txt"), ReadAll(*dir_ / "palette.txt"));
}

TEST(ArtFonts, MissingFontFolderIsReportedNotCrashed) {
  const fs::path out = MakeTempDir("c");
  GenerateOptions o;
  o.outDir = out.string();
  // The font folder does not exist. GenerateAll must return false, mention DejaVu in its error and
  // list no pictures.
  o.fontDir = (out / "no-fonts-here").string();
  std::string error;
  std::vector<std::string> names;
  EXPECT_FALSE(GenerateAll(o, &names, &error));
  EXPECT_NE(error.find("DejaVu"), std::string::npos) << error;
  EXPECT_TRUE(names.empty());
  fs::remove_all(out);
}

}  // namespace
