// The magazine named on the command line: a folder, or a pack under any name
// with its data/ folder beside it, found from any current directory; what
// cannot be read ends the run at once with one line and status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_read.h"
#include "lib/pack_writer.h"
#include "reader_process.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// Under one folder: issue/ (the fixture, data/ only), pack/issue3.pak (every
// resource but the exit screen, which is in pack/data/), empty/, elsewhere/.
void WriteMagazines(const TempDir& root) {
  TempDir fixture;
  WriteFixtureMagazine(fixture);
  fs::copy(fixture.Path(), root.Path() / "issue", fs::copy_options::recursive);
  CPackWriter pack;
  for (const auto& entry : fs::directory_iterator(fixture.Path() / "data")) {
    std::string name = entry.path().filename().string();
    if (name == "end_txt.ans") continue;
    pack.Add(name, ReadFileBytes(entry.path()));
  }
  fs::create_directories(root.Path() / "pack" / "data");
  pack.Write(root.Path() / "pack" / "issue3.pak");
  fs::copy(fixture.Path() / "data" / "end_txt.ans", root.Path() / "pack" / "data");
  fs::create_directories(root.Path() / "empty");
  fs::create_directories(root.Path() / "elsewhere");
}

TEST(Magazine, FoundByFolderOrPackFromAnyFolderElseOneLineAndStatusOne) {
  TempDir root;
  WriteMagazines(root);
  struct Case {
    std::string folder;  // the current directory, under root
    std::vector<std::string> args;
    int status;
    std::string err;
    bool read;  // ran to the end, leaving the magazine's exit screen
  } cases[] = {
      {"issue", {"vetra", "-i"}, 0, "", true},                   // none: the current folder
      {".", {"vetra", "issue", "-i"}, 0, "", true},              // a folder
      {".", {"vetra", "-nointro", "issue", "-i"}, 0, "", true},  // no switch, no magazine
      {"elsewhere", {"vetra", "-i", "../issue"}, 0, "", true},   // from another folder
      {"elsewhere", {"vetra", "-i", "ROOT/pack/issue3.pak"}, 0, "", true},  // a pack, data/ beside
      {".", {"vetra", "nothing"}, 1, "vetra: nothing: no such file or folder\n", false},
      {".", {"vetra", "-i", "issue/data/nothing/x"}, 1,
       "vetra: issue/data/nothing/x: no such file or folder\n", false},
      {".", {"vetra", "-i", "empty"}, 1,
       "vetra: empty: holds neither vetra2.dat nor a data folder\n", false},
      {".", {"vetra", "/dev/null"}, 1, "vetra: /dev/null: neither a folder nor a pack file\n", false},
      {".", {"vetra", "issue", "-i", "empty"}, 1,
       "vetra: more than one magazine given: issue, empty\n", false},
      {".", {"vetra", "two\nlines"}, 1, "vetra: two\\x0Alines: no such file or folder\n", false},
      {".", {"vetra", "issue", "\x1B[2J"}, 1, "vetra: more than one magazine given: issue, \\x1B[2J\n", false},
      {".", {"vetra", "--help", "nothing"}, 0, "", false},
  };
  for (Case& c : cases) {
    for (std::string& a : c.args) {
      if (a.starts_with("ROOT/")) a = (root.Path() / a.substr(5)).string();
    }
    SCOPED_TRACE(c.args.back());
    HeadlessMachine m;
    m->Files().SetCurrentDirectory(root.Path() / c.folder);
    m.host->AtRetrace(5, [](Machine& machine, HeadlessHost&) { machine.PushKey(27, 1); });
    m.host->AtRetrace(6, [](Machine& machine, HeadlessHost&) { machine.PushKey(27, 1); });
    std::vector<char*> argv;
    for (auto& a : c.args) argv.push_back(a.data());
    EXPECT_EQ(RunReader(*m, int(argv.size()), argv.data()), c.status);
    m->PowerOff();
    EXPECT_EQ(m.host->err, c.err);
    EXPECT_EQ(m.host->terminal.textScreen.substr(0, 8) == "Goodbye\n", c.read);
    if (!c.read) {
      EXPECT_EQ(m.host->framesShown, 0u);  // nothing was set up
    }
  }
}

}  // namespace
