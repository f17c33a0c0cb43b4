// Settings files: where they lie, what is read back, and what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/desktop/settings_files.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path folder;
  Scratch() {
    char name[] = "/tmp/vetra-settings-XXXXXX";
    folder = mkdtemp(name);
  }
  ~Scratch() { fs::remove_all(folder); }
};

// Sets an environment variable for one scope, or takes it away (null).
struct Env {
  std::string name;
  std::string old;
  bool had;
  Env(const char* n, const char* value) : name(n) {
    const char* was = std::getenv(n);
    had = was != nullptr;
    if (had) old = was;
    if (value != nullptr) {
      setenv(n, value, 1);
    } else {
      unsetenv(n);
    }
  }
  ~Env() {
    if (had) {
      setenv(name.c_str(), old.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

TEST(SettingsFiles, LieInTheUsersSettingsFolder) {
  struct Case {
    const char* config;
    const char* home;
    const char* file;
  } cases[] = {
      {"/cfg", "/home/u", "/cfg/vetra/sound.conf"},
      {nullptr, "/home/u", "/home/u/.config/vetra/sound.conf"},
      {"relative", "/home/u", "/home/u/.config/vetra/sound.conf"},  // ignored, as the rules say
      {"", "/home/u", "/home/u/.config/vetra/sound.conf"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    Env config("XDG_CONFIG_HOME", c.config);
    Env home("HOME", c.home);
    EXPECT_EQ(SettingsFile("sound.conf").string(), c.file);
  }
}

TEST(SettingsFiles, AWrittenFileReadsBackAndOddOnesAreNotRead) {
  Scratch s;
  Env config("XDG_CONFIG_HOME", s.folder.c_str());
  const fs::path file = SettingsFile("sound.conf");
  std::string text;
  EXPECT_FALSE(ReadSettingsFile(file, text));  // none yet
  EXPECT_EQ(WriteSettingsFile(file, "first\n"), "");  // the folder is made
  EXPECT_EQ(WriteSettingsFile(file, "second\n"), "");
  ASSERT_TRUE(ReadSettingsFile(file, text));
  EXPECT_EQ(text, "second\n");
  EXPECT_EQ(fs::directory_iterator(file.parent_path())->path(), file);  // no temporary file left

  // A folder, a FIFO and a file too large are not read; a folder in the
  // file's place is not written over.
  const fs::path folder = s.folder / "vetra" / "folder.conf";
  fs::create_directory(folder);
  EXPECT_FALSE(ReadSettingsFile(folder, text));
  EXPECT_NE(WriteSettingsFile(folder, "x\n"), "");
  EXPECT_TRUE(fs::is_directory(folder));
  const fs::path fifo = s.folder / "vetra" / "fifo.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadSettingsFile(fifo, text));
  const fs::path big = s.folder / "vetra" / "big.conf";
  std::ofstream(big) << std::string(1 << 20, 'x');
  EXPECT_FALSE(ReadSettingsFile(big, text));
  // A settings folder that cannot be made: one line of why.
  std::ofstream(s.folder / "blocked") << "a file where a folder should be";
  const std::string why = WriteSettingsFile(s.folder / "blocked" / "vetra" / "sound.conf", "x\n");
  EXPECT_NE(why, "");
  EXPECT_EQ(why.find('\n'), std::string::npos);
}

}  // namespace
