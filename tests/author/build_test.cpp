// The whole-magazine build: everything made once, then only what changed;
// page errors reported with their source line. The converters are stand-ins
// that count their calls, the pages are compiled for real and the pack is
// checked for real.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "author/build.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "lib/pack_writer.h"
#include "support/headless.h"
#include "support/page_writer.h"
#include "support/run_command.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Module() {
  std::vector<uint8_t> m(80, 0);
  std::string id = "Extended Module: ";
  std::copy(id.begin(), id.end(), m.begin());
  m[37] = 0x1A;
  m[58] = 0x04;
  m[59] = 0x01;
  m[72] = 1;
  return m;
}

std::vector<uint8_t> Read(const fs::path& p) { return ReadFileBytes(p); }

void WritePack(const std::vector<std::pair<std::string, fs::path>>& entries, const fs::path& pack) {
  CPackWriter writer;
  for (const auto& [name, file] : entries) writer.Add(name, ReadFileBytes(file));
  writer.Write(pack);
}

class Build : public ::testing::Test {
 protected:
  TempDir dir;
  std::map<std::string, int> calls;
  BuildTools tools;

  void SetUp() override {
    std::string manifest = "# a small magazine\ncodepage latin1\n";
    const char* styles[] = {"body", "heading", "link", "code", "accent"};
    for (int f = 1; f <= 5; ++f) {
      manifest += "font " + std::to_string(f) + " " + styles[f - 1] + " fonts/f" + std::to_string(f) +
                  ".ttf size=11 ink=#e8dcc8\n";
      dir.Write("fonts/f" + std::to_string(f) + ".ttf", "six");
    }
    for (const char* name : {"s_panel", "s_strz_n", "s_strz_l", "s_strz_r", "s_help", "s_msx", "s_menu",
                             "s_back", "s_exit", "s_cover", "s_endcov", "art"}) {
      manifest += std::string("picture ") + name + ".btm pictures/" + name + ".png\n";
      dir.Write(std::string("pictures/") + name + ".png", BuildPicture(20, 10, 0x4321));
    }
    for (const char* name : {"mainmenu", "help", "music", "quorlin"}) {
      manifest += std::string("page ") + name + ".tda pages/" + name + ".txt\n";
      dir.Write(std::string("pages/") + name + ".txt",
                "@title " + std::string(name) + "\nSee [help](help.tda) and [tune two](music2.xm).\n"
                "@picture art.btm 10 line 3\n");
    }
    for (int i = 1; i <= 4; ++i) {
      manifest += "tune music" + std::to_string(i) + ".xm music/t" + std::to_string(i) + ".tune\n";
      dir.Write("music/t" + std::to_string(i) + ".tune", Module());
    }
    manifest += "screen end_txt.ans end.txt attribute=1f\n";
    dir.Write("end.txt", "Bye");
    dir.Write("manifest.txt", manifest);

    tools.font = [this](const ManifestEntry& e, const fs::path& source, const fs::path& out, CodePage) {
      ++calls["font"];
      // The advance follows the source's size, so that a changed font measures differently.
      uint8_t advance = uint8_t(4 + Read(source).size() % 5);
      WriteFileBytes(out, BuildGlyphFile(e.font, 224));
      fs::path tds = out;
      WriteFileBytes(tds.replace_extension(".tds"), BuildWidthFile(advance, 224));
    };
    auto copy = [this](const char* what) {
      return [this, what](const ManifestEntry&, const fs::path& source, const fs::path& out) {
        ++calls[what];
        WriteFileBytes(out, Read(source));
      };
    };
    tools.picture = copy("picture");
    tools.tune = copy("tune");
    tools.screen = [this](const ManifestEntry&, const fs::path&, const fs::path& out) {
      ++calls["screen"];
      WriteFileBytes(out, std::vector<uint8_t>(4000, 0x41));
    };
    tools.pack = [this](const std::vector<std::pair<std::string, fs::path>>& entries, const fs::path& pack) {
      ++calls["pack"];
      WritePack(entries, pack);
    };
  }

  int Run(std::string* errors = nullptr, const fs::path& out = "out", bool force = false) {
    calls.clear();
    std::ostringstream log, err;
    BuildOptions options;
    options.magazine = dir.Path();
    options.out = dir.Path() / out;
    options.force = force;
    int status = BuildMagazine(options, tools, log, err);
    if (errors) *errors = err.str();
    else EXPECT_EQ(err.str(), "");
    return status;
  }

  // Page files made by the last run: the record's lines change only for them.
  int PagesMade(const std::string& before) const {
    std::ifstream in(dir.Path() / "out/.build/record.txt");
    std::stringstream now;
    now << in.rdbuf();
    int changed = 0;
    std::istringstream a(before), b(now.str());
    std::string la, lb;
    while (std::getline(a, la) && std::getline(b, lb)) {
      if (la != lb && la.find(".tda") != std::string::npos) ++changed;
    }
    return changed;
  }
  std::string Record() const {
    std::ifstream in(dir.Path() / "out/.build/record.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Build, MakesEverythingOnceThenOnlyWhatChanged) {
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(calls["font"], 5);
  EXPECT_EQ(calls["picture"], 12);
  EXPECT_EQ(calls["tune"], 4);
  EXPECT_EQ(calls["screen"], 1);
  EXPECT_EQ(calls["pack"], 1);
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "out/vetra2.dat"));

  // Nothing changed: nothing made, not even the pack.
  std::string record = Record();
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Record(), record);

  // One page source changed: that page and the pack.
  dir.Write("pages/help.txt", "@title Help\nNew words.\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls["pack"], 1);
  EXPECT_EQ(PagesMade(record), 1);

  // A font changed: that font, and every page, measured again.
  record = Record();
  dir.Write("fonts/f3.ttf", "seven!!");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(calls["font"], 1);
  EXPECT_EQ(calls["picture"], 0);
  EXPECT_EQ(PagesMade(record), 4);

  // A lost intermediate file is made again.
  fs::remove(dir.Path() / "out/.build/art.btm");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(calls["picture"], 1);
}

TEST_F(Build, ReportsPageErrorsWithTheirLineAndStops) {
  dir.Write("pages/music.txt", "@title Music\nfine\n@picture art.btm 630 0\n");
  std::string errors;
  EXPECT_EQ(Run(&errors), 1);
  EXPECT_NE(errors.find("music.txt:3: the picture art.btm (20 x 10)"), std::string::npos) << errors;
  EXPECT_EQ(calls["pack"], 0);
}

// The font options of the manifest, read into the ranges that the command
// line gives them too, before any font file is read.
TEST_F(Build, FontOptionsOutsideTheirRangesNameTheManifestLine) {
  tools.font = DefaultBuildTools().font;
  const std::string manifest = Slurp(dir.Path() / "manifest.txt");
  const std::string options = "fonts/f1.ttf size=11";
  struct Case {
    const char* option;
    const char* message;
  } cases[] = {
      {"spacing=2147483647", "spacing wants a whole number from -5 to 20, not '2147483647'"},
      {"size=0", "size wants a whole number from 1 to 200, not '0'"},
      {"width=99999999999", "width wants a whole number from 1 to 200, not '99999999999'"},
      {"baseline=-1", "baseline wants a whole number from 0 to 13, not '-1'"},
      {"threshold=4294967297", "threshold wants a whole number from 1 to 255, not '4294967297'"},
      {"cells=2147483648", "cells wants a whole number from 224 to 256, not '2147483648'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string text = manifest;
    text.replace(text.find(options), options.size(), "fonts/f1.ttf " + std::string(c.option));
    dir.Write("manifest.txt", text);
    std::string errors;
    EXPECT_EQ(Run(&errors, "out", true), 1);
    EXPECT_NE(errors.find("manifest.txt:3: font font1: " + std::string(c.message) + "\n"), std::string::npos)
        << errors;
  }
}

TEST_F(Build, ReportsWhatTheCheckFinds) {
  dir.Write("pages/quorlin.txt", "@title Q\n[lost](lost.tda)\n");
  std::string errors;
  EXPECT_EQ(Run(&errors), 1);
  EXPECT_NE(errors.find("pages/quorlin.txt:2: quorlin.tda: page 1: a link leads to lost.tda, which is missing"),
            std::string::npos)
      << errors;
}

// A build whose pack fails its check leaves the last good pack byte for
// byte, and no new one beside it.
TEST_F(Build, AFailingBuildLeavesTheOldPackWhole) {
  ASSERT_EQ(Run(), 0);
  const std::vector<uint8_t> good = Read(dir.Path() / "out/vetra2.dat");
  dir.Write("pages/quorlin.txt", "@title Q\n[lost](lost.tda)\n");
  std::string errors;
  EXPECT_EQ(Run(&errors), 1);
  EXPECT_NE(errors.find("is left as it was"), std::string::npos) << errors;
  EXPECT_EQ(Read(dir.Path() / "out/vetra2.dat"), good);
  for (const auto& entry : fs::directory_iterator(dir.Path() / "out")) {
    EXPECT_TRUE(entry.path().filename() == "vetra2.dat" || entry.path().filename() == ".build") << entry.path();
  }
  // Mended, the next build takes its place.
  dir.Write("pages/quorlin.txt", "@title Q\n[home](mainmenu.tda)\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_NE(Read(dir.Path() / "out/vetra2.dat"), good);
}

// A font named by family is found by fontconfig; a family that is not
// installed is an error naming it.
TEST_F(Build, FontsByFamilyNameAreFoundOrNamedWhenMissing) {
  std::string manifest = Slurp(dir.Path() / "manifest.txt");
  const std::string file = "fonts/f2.ttf size=11";
  manifest.replace(manifest.find(file), file.size(), "family=DejaVu Sans style=Bold size=11");
  dir.Write("manifest.txt", manifest);
  std::string errors;
  EXPECT_EQ(Run(&errors), 0) << errors;
  manifest.replace(manifest.find("family=DejaVu Sans style=Bold"), 29, "family=No Such Family");
  dir.Write("manifest.txt", manifest);
  EXPECT_EQ(Run(&errors), 1);
  EXPECT_NE(errors.find("manifest.txt:4: the font family 'No Such Family' is not installed"), std::string::npos)
      << errors;
}

// A page file no link reaches is checked all the same, and is a warning.
TEST_F(Build, APageNoLinkReachesIsCheckedAndAWarning) {
  std::string manifest = Slurp(dir.Path() / "manifest.txt");
  dir.Write("manifest.txt", manifest + "page extra.tda pages/extra.txt\n");
  dir.Write("pages/extra.txt", "@title Extra\nfine\n");
  std::string errors;
  EXPECT_EQ(Run(&errors), 0) << errors;
  EXPECT_NE(errors.find("warning: extra.tda: no link leads here"), std::string::npos) << errors;
  dir.Write("pages/extra.txt", "@title Extra\nfine\n\n[gone](gone.tda)\n");
  EXPECT_EQ(Run(&errors), 1);
  EXPECT_NE(errors.find("pages/extra.txt:4: extra.tda: page 1: a link leads to gone.tda"), std::string::npos)
      << errors;
}

// Whatever happened to a step or its output in between, the next plain build
// makes the pack that a clean build makes.
TEST_F(Build, AFailedOrSpoiledStepIsMadeAgain) {
  ASSERT_EQ(Run(nullptr, "clean", true), 0);
  const std::vector<uint8_t> clean = Read(dir.Path() / "clean/vetra2.dat");
  const fs::path made = dir.Path() / "out/.build";
  struct Case {
    const char* name;
    std::function<void()> spoil;
  } cases[] = {
      {"an output emptied", [&] { fs::resize_file(made / "music1.xm", 0); }},
      {"an output cut short", [&] { fs::resize_file(made / "music2.xm", 40); }},
      {"an output changed, same size", [&] { dir.Write("out/.build/end_txt.ans", std::string(4000, 'B')); }},
      {"the pack cut short", [&] { fs::resize_file(dir.Path() / "out/vetra2.dat", 100); }},
      {"a step that failed after writing its output",
       [&] {
         const std::vector<uint8_t> source = Read(dir.Path() / "music/t3.tune");
         std::vector<uint8_t> changed = source;
         changed.push_back(0x55);
         dir.Write("music/t3.tune", changed);
         BuildTools saved = tools;
         tools.tune = [](const ManifestEntry&, const fs::path& from, const fs::path& out) {
           WriteFileBytes(out, Read(from));
           throw std::runtime_error("ended before the build went on");
         };
         std::string errors;
         EXPECT_EQ(Run(&errors), 1);
         tools = saved;
         dir.Write("music/t3.tune", source);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.Path() / "out");
    ASSERT_EQ(Run(), 0);
    c.spoil();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read(dir.Path() / "out/vetra2.dat"), clean);
    ASSERT_EQ(Run(), 0);
    EXPECT_TRUE(calls.empty()) << "made again: " << calls.begin()->first;
  }
}

// The pack's name is a file name in the output folder, nothing else.
TEST_F(Build, ThePacksNameStaysInTheOutputFolder) {
  const std::string manifest = Slurp(dir.Path() / "manifest.txt");
  const std::string names[] = {"../outside.dat", (dir.Path() / "outside.dat").string(), "sub/inside.dat",
                               "bell\a.dat", ".."};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    dir.Write("manifest.txt", "pack " + name + "\n" + manifest);
    std::string errors;
    EXPECT_EQ(Run(&errors), 1);
    EXPECT_NE(errors.find("manifest.txt:1: the pack's name"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(dir.Path() / "outside.dat"));
    EXPECT_FALSE(fs::exists(dir.Path() / "out"));
  }
}

// Asked to stop, the build ends at the next step, whichever it is, with
// status 1 and one line; the last good pack stays byte for byte, nothing is
// left beside it, and the next build makes what a clean one makes.
TEST_F(Build, AStopRequestEndsItBetweenStepsAndTheOldPackStays) {
  ASSERT_EQ(Run(), 0);
  const std::vector<uint8_t> good = Read(dir.Path() / "out/vetra2.dat");
  auto run = [&](int stopAt, std::string& errors) {
    calls.clear();
    int asked = 0;
    std::ostringstream log, err;
    BuildOptions options;
    options.magazine = dir.Path();
    options.out = dir.Path() / "out";
    options.force = true;
    options.stopRequested = [&] { return ++asked > stopAt; };
    const int status = BuildMagazine(options, tools, log, err);
    errors = err.str();
    return std::pair(status, asked);
  };
  std::string errors;
  const auto [whole, asked] = run(1 << 30, errors);
  ASSERT_EQ(whole, 0) << errors;
  ASSERT_GE(asked, 26);  // every resource and page, then the pack
  const std::vector<uint8_t> clean = Read(dir.Path() / "out/vetra2.dat");
  dir.Write("out/vetra2.dat", good);
  for (int stopAt : {0, 1, asked / 2, asked - 2, asked - 1}) {
    SCOPED_TRACE(stopAt);
    EXPECT_EQ(run(stopAt, errors).first, 1);
    EXPECT_EQ(errors, "the build was stopped; the last good pack stays\n");
    EXPECT_EQ(Read(dir.Path() / "out/vetra2.dat"), good);
    for (const auto& entry : fs::directory_iterator(dir.Path() / "out")) {
      EXPECT_TRUE(entry.path().filename() == "vetra2.dat" || entry.path().filename() == ".build") << entry.path();
    }
  }
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Read(dir.Path() / "out/vetra2.dat"), clean);
}

// A source that is there but no file is named for what it is.
TEST_F(Build, ASourceThatIsNoFileIsNamedForWhatItIs) {
  const fs::path art = dir.Path() / "pictures/art.png";
  struct Case {
    std::function<void()> make;
    const char* says;
  } cases[] = {
      {[&] { fs::create_directory(art); }, "pictures/art.png is a folder, not a regular file"},
      {[&] { ASSERT_EQ(::mkfifo(art.c_str(), 0644), 0); }, "pictures/art.png is a FIFO, not a regular file"},
      {[&] { fs::create_symlink("/dev/zero", art); }, "pictures/art.png is a character device, not a regular file"},
      {[&] { fs::create_symlink("art.png", art); }, "pictures/art.png is a loop of symbolic links"},
      {[&] { fs::create_symlink("gone.png", art); }, "pictures/art.png is a symbolic link to nothing"},
      {[] {}, "pictures/art.png does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    fs::remove_all(dir.Path() / "out");
    fs::remove_all(art);
    c.make();
    std::string errors;
    EXPECT_EQ(Run(&errors), 1);
    EXPECT_NE(errors.find(std::string("manifest.txt:19: ") + (dir.Path() / c.says).string()), std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

}  // namespace
