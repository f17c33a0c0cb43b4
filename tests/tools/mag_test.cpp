// vetra-mag as its users run it: packs that the reader's store reads back,
// listings, unpacking, tunes and the sample's pictures, and one-line errors
// with status 1. And the writer library's own refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "lib/pack_writer.h"
#include "lib/tool_error.h"
#include "resource/resource.h"
#include "starter/starter.h"
#include "support/headless.h"
#include "support/run_command.h"
#include "support/sample_bytes.h"
#include "xm/tune_compiler.h"

namespace fs = std::filesystem;

namespace {

using Result = CommandResult;

// A missing output file reads as empty, which fails any comparison with expected non-empty bytes.
std::vector<uint8_t> FileBytes(const fs::path& file) {
  std::string s = Slurp(file);
  return {s.begin(), s.end()};
}

// Runs vetra-mag with `args` in the folder `cwd`.
Result RunMag(const fs::path& cwd, const std::vector<std::string>& args) {
  return RunCommand(VETRA_MAG_PROGRAM, cwd, args);
}

// Checks the failure status, that nothing went to standard output, and that standard error is
// exactly one line containing `naming`.
void ExpectOneLineError(const Result& r, const std::string& naming, int status = 1) {
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, "");
  // The ASSERT stops the check before an empty err would make size() - 1 wrap around.
  ASSERT_FALSE(r.err.empty());
  // The first newline must be the last character; output with no newline gives npos and fails.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(naming), std::string::npos) << r.err;
}

TEST(Writer, RefusesWhatTheReaderCouldNotServe) {
  const std::vector<uint8_t> some = {1, 2, 3};
  // All of these are refused: an empty name, a 13-character name, either path separator, a drive
  // colon, and the dot names, including ".." inside a name.
  const char* names[] = {"", "thirteen.char", "a/b", "a\\b", "c:x", "..", "x..y", "."};
  for (const char* name : names) {
    CPackWriter writer;
    EXPECT_THROW(writer.Add(name, some), CToolError) << name;
  }
  CPackWriter writer;
  // Twelve characters is accepted, which makes it the longest name allowed.
  writer.Add("twelve.chars", some);
  EXPECT_THROW(writer.Add("TWELVE.CHARS", some), CToolError);  // letter case ignored
  // An entry with no bytes is refused, and so is building a pack with no entries.
  EXPECT_THROW(writer.Add("empty.txt", {}), CToolError);
  EXPECT_THROW(CPackWriter().Build(), CToolError);
}

TEST(Mag, PackedFilesReadBackThroughTheStoreInNameOrder) {
  TempDir dir;
  const auto page = TextBytes(5000);
  const auto noise = NoiseBytes(3000);
  const auto cover = PictureBytes(64, 48);
  dir.Write("src/page.tda", page);
  dir.Write("src/noise.bin", noise);
  // A dot file inside a packed folder is left out; both the three-entry listing and the unpack
  // check confirm it.
  dir.Write("src/.hidden", "not packed");
  dir.Write("pics/Cover.BTM", cover);

  // The inputs are a folder and a single file, given as a path whose letter case must survive.
  Result packed = RunMag(dir.Path(), {"pack", "-o", "vetra2.dat", "src", "pics/Cover.BTM"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.err, "");

  Result listed = RunMag(dir.Path(), {"ls", "vetra2.dat"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // A listing of three entries has five lines. The entries come in name order, Cover.BTM before
  // noise.bin before page.tda.
  ASSERT_EQ(rows.size(), 5u) << listed.out;  // heading, three entries, total
  EXPECT_EQ(rows[1].find("Cover.BTM"), 0u);
  EXPECT_NE(rows[1].find("lzo1x"), std::string::npos);
  EXPECT_EQ(rows[2].find("noise.bin"), 0u);
  // The noise bytes do not shrink, so they are stored plain, at the same size before and after.
  // The text and the gradient picture are stored lzo1x.
  EXPECT_NE(rows[2].find(" 3000       3000  plain"), std::string::npos) << rows[2];
  EXPECT_EQ(rows[3].find("page.tda"), 0u);
  EXPECT_NE(rows[3].find("lzo1x"), std::string::npos);

  HeadlessMachine m;
  m->Files().SetCurrentDirectory(dir.Path());
  int status = m.Run([&] {
    CResource res;
    // The store reports a successful open as 1. The names are then looked up in a letter case
    // other than the one they were stored with.
    EXPECT_EQ(res.Open("vetra2.dat"), 1);
    res.Get("cover.btm");
    res.Get("NOISE.BIN");
    res.Get("page.tda");
    auto held = [&](const char* name) {
      auto b = res.Bytes(name);
      return std::vector<uint8_t>(b.begin(), b.end());
    };
    EXPECT_EQ(held("cover.btm"), cover);
    EXPECT_EQ(held("noise.bin"), noise);
    EXPECT_EQ(held("page.tda"), page);
    return 0;
  });
  EXPECT_EQ(status, 0);
  // An empty host error stream shows the store raised no complaint while reading.
  EXPECT_EQ(m.host->err, "");

  Result unpacked = RunMag(dir.Path(), {"unpack", "vetra2.dat", "-o", "out"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  // Unpacking restores each entry under its stored name, letter case included.
  EXPECT_EQ(FileBytes(dir.Path() / "out/Cover.BTM"), cover);
  EXPECT_EQ(FileBytes(dir.Path() / "out/noise.bin"), noise);
  EXPECT_EQ(FileBytes(dir.Path() / "out/page.tda"), page);
  EXPECT_FALSE(fs::exists(dir.Path() / "out/.hidden"));
}

TEST(Mag, ErrorsAreOneLineNamingTheFile) {
  TempDir dir;
  dir.Write("long/averylongname.txt", "x");
  dir.Write("one/same.txt", "x");
  dir.Write("two/SAME.TXT", "y");
  dir.Write("empty.txt", "");
  dir.Write("short.dat", std::vector<uint8_t>{3, 0, 0, 0, 1, 2});
  dir.Write("reader/vetra.js", "x");
  dir.Write("reader/vetra.wasm", "x");
  dir.Write("reader/vetra.html", "<!-- vetra:licences -->\n<!-- vetra:magazine -->\n<!-- vetra:reader -->\n");
  dir.Write("magazine/vetra2.dat", std::vector<uint8_t>{0, 0, 0, 0});
  // A FIFO is refused at once, as input or output: it is never opened to wait for a writer.
  ASSERT_EQ(::mkfifo((dir.Path() / "fifo").c_str(), 0644), 0);
  // Status 1: a file or the magazine has errors; 2: the command was called the wrong way.
  struct Case {
    std::vector<std::string> args;
    const char* naming;
    // Status 1 unless the case says otherwise.
    int status = 1;
  } cases[] = {
      {{"pack", "-o", "p.dat", "long"}, "long/averylongname.txt"},
      {{"pack", "-o", "p.dat", "one", "two"}, "two/SAME.TXT"},
      {{"pack", "-o", "p.dat", "empty.txt"}, "empty.txt"},
      {{"pack", "-o", "p.dat", "nothing"}, "nothing"},
      {{"pack", "-o", "p.dat", "."}, "./long"},  // folders hold no folders
      {{"ls", "missing.dat"}, "missing.dat"},
      {{"ls", "short.dat"}, "short.dat"},
      {{"unpack", "short.dat", "-o", "out"}, "short.dat"},
      {{"ls", "fifo"}, "fifo: is a FIFO"},
      {{"pack", "-o", "p.dat", "fifo"}, "fifo: is a FIFO"},
      {{"pack", "-o", "fifo", "one"}, "fifo: is a FIFO"},
      {{"check", "nothing"}, "nothing"},
      {{"pack", "one"}, "--output", 2},
      {{"frob"}, "frob", 2},
      {{"build", "one"}, "out", 2},
      {{"page", "one/same.txt", "--fonts", "f", "--frob"}, "--frob", 2},
      {{"new", "one", "--title", "T"}, "one is not empty", 2},
      {{"new", "empty.txt", "--title", "T"}, "empty.txt is not a folder", 2},
      {{"new", "fresh"}, "--title", 2},
      {{"new", "", "--title", "T"}, "the folder name is empty", 2},
      {{"new", "fresh", "--title", ""}, "the title is empty", 2},
      {{"new", "fresh", "--title", "Two\nlines"}, "the title holds a control character, \\x0A at character 4", 2},
      {{"new", "fresh", "--title", "T", "--author", "Tab\there"}, "the author holds a control character, \\x09", 2},
      {{"new", "fresh", "--title", "Bad \xff byte"}, "the title is not UTF-8: \\xFF at character 5", 2},
      {{"new", "fresh", "--title", std::string(STARTER_MOST_TITLE + 1, 'W')}, "the title has 101 characters", 2},
      {{"new", "fresh", "--title", "T", "--title", "U"}, "--title is given 2 times", 2},
      {{"watch", "nothing"}, "nothing is not a folder", 2},
      {{"web", "--reader", "one", "nothing", "site"}, "one: no web reader here"},
      {{"web", "--reader", "reader", "one", "site"}, "one/vetra2.dat: no pack here"},
      {{"web", "--reader", "reader", "magazine", "short.dat/site"}, "short.dat/site: cannot make the folder"},
      {{"web", "--reader", "reader", "--licence", "missing.txt", "magazine", "site"}, "missing.txt"},
  };
  for (const Case& c : cases) {
    // The trace names a case by its first and last words.
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    ExpectOneLineError(RunMag(dir.Path(), c.args), c.naming, c.status);
  }
  // None of the refused commands left output behind: no new magazine folder, no pack and no unpack
  // folder.
  EXPECT_FALSE(fs::exists(dir.Path() / "fresh"));
  EXPECT_FALSE(fs::exists(dir.Path() / "p.dat"));
  EXPECT_FALSE(fs::exists(dir.Path() / "out"));
}

// A published reader carries its licences, linked from the page: the reader's
// and its libraries' with the GPL's text, where its source is, and the
// magazine's licence only when its authors give one.
TEST(Mag, WebSiteCarriesTheLicencesAndLinksThem) {
  TempDir dir;
  dir.Write("reader/vetra.js", "x");
  dir.Write("reader/vetra.wasm", "x");
  dir.Write("reader/vetra.html", "<!-- vetra:licences -->\n<!-- vetra:magazine -->\n<!-- vetra:reader -->\n");
  dir.Write("magazine/vetra2.dat", std::vector<uint8_t>{0, 0, 0, 0});
  dir.Write("own.txt", "Words & pictures: CC BY-SA 4.0\n");
  struct Case {
    std::vector<std::string> args;
    const char* licences;  // the file that holds the licences
    const char* page;      // the page, and its link to them
    const char* link;
    const char* own;  // the magazine's licence as it stands there; empty: none
  } cases[] = {
      {{"--licence", "own.txt", "magazine", "site"}, "site/licences.txt", "site/index.html",
       "href=\"licences.txt\"", "Words & pictures: CC BY-SA 4.0"},
      {{"magazine", "bare"}, "bare/licences.txt", "bare/index.html", "href=\"licences.txt\"", ""},
      {{"--single-file", "--licence", "own.txt", "magazine", "one.html"}, "one.html", "one.html",
       "href=\"#licences-text\"", "Words &amp; pictures: CC BY-SA 4.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.licences);
    // Every case shares the web command and the reader folder, and adds its own options and
    // targets.
    std::vector<std::string> args = {"web", "--reader", "reader"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = RunMag(dir.Path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string licences = Slurp(dir.Path() / c.licences);
    for (const char* part : {"Vetra is free software", "Markus Franz Xaver Johannes Oberhumer", "OpenMPT contributors",
                             "section 3 of the GNU General Public License", "GNU GENERAL PUBLIC LICENSE",
                             "END OF TERMS AND CONDITIONS"}) {
      // Each of the reader's licence passages must appear in the licences file.
      EXPECT_NE(licences.find(part), std::string::npos) << part;
    }
    // The magazine licence placeholder never survives into the output, whether or not a licence
    // was given.
    EXPECT_EQ(licences.find("@MAGAZINE_LICENCE@"), std::string::npos);
    // The magazine's licence text appears exactly when --licence was given.
    EXPECT_EQ(licences.find("CC BY-SA") != std::string::npos, *c.own != 0);
    // In the single-file case the licence sits inside HTML, so & must appear as &amp;.
    if (*c.own) EXPECT_NE(licences.find(c.own), std::string::npos);
    // The page links to the licences either as a separate file or, in a single file, as an in-page
    // anchor.
    EXPECT_NE(Slurp(dir.Path() / c.page).find(c.link), std::string::npos);
  }
}

TEST(Mag, TuneAndArtMakeWhatTheirLibrariesMake) {
  TempDir dir;
  // VETRA_SOURCE_DIR holds the source tree path that the build passes in; the committed tune,
  // pictures and palette are read from its mag folder.
  const fs::path mag = fs::path(VETRA_SOURCE_DIR) / "mag";
  for (const char* command : {"tune", "art"}) {
    // Each command's help exits with 0 and names the command.
    Result help = RunMag(dir.Path(), {command, "--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find(std::string("vetra-mag ") + command), std::string::npos) << help.out;
  }

  const std::string tune = Slurp(mag / "music/music1.tune");
  dir.Write("music1.tune", tune);
  Result tuned = RunMag(dir.Path(), {"tune", "music1.tune"});
  ASSERT_EQ(tuned.status, 0) << tuned.err;
  std::vector<uint8_t> module;
  std::string error;
  // The library's BuildTune reports success as 1. The tool's .xm must match its output byte for
  // byte.
  ASSERT_EQ(BuildTune(tune, "music1.tune", module, error), 1) << error;
  EXPECT_EQ(FileBytes(dir.Path() / "music1.xm"), module);

  // The committed pictures and palette are what the drawing makes.
  Result drawn = RunMag(dir.Path(), {"art", "--only", "pointers", "--out", "pics", "--palette", "palette.txt"});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.out, "3 pictures written to pics\n");
  for (const char* name : {"s_strz_l.png", "s_strz_n.png", "s_strz_r.png"}) {
    EXPECT_EQ(FileBytes(dir.Path() / "pics" / name), FileBytes(mag / "pictures" / name)) << name;
  }
  EXPECT_EQ(FileBytes(dir.Path() / "palette.txt"), FileBytes(mag / "palette.txt"));

  ExpectOneLineError(RunMag(dir.Path(), {"tune", "missing.tune"}), "missing.tune");
}

TEST(Mag, UnpackRefusesNamesThatLeaveTheFolder) {
  // The names cover parent and absolute paths, both separators, a drive prefix, empty and dot
  // names, and control characters.
  const char* hostile[] = {"../evil", "a/b", "a\\b", "c:evil", "/evil", "", "..", ".", "bell\a", "tab\tname"};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    TempDir dir;
    // A harmless first entry comes before the bad one, so the test also shows that a valid entry
    // is not written before the bad one is found.
    PackRecord records[] = {
        {"fine.txt", 0, 4, 0, {'f', 'i', 'n', 'e'}},
        {name, 0, 4, 0, {'e', 'v', 'i', 'l'}},
    };
    auto bytes = EncodePack(records);
    dir.Write("hostile.dat", bytes);
    // The nested output folder shows that the whole pack is refused before any folder is made:
    // afterwards not even out/ exists.
    Result r = RunMag(dir.Path(), {"unpack", "hostile.dat", "-o", "out/inner"});
    ExpectOneLineError(r, "hostile.dat");
    EXPECT_FALSE(fs::exists(dir.Path() / "out")) << "nothing is written";
    EXPECT_FALSE(fs::exists(dir.Path() / "evil"));
    EXPECT_FALSE(fs::exists("/evil"));
  }
}

// Each entry is written through a temporary file of its own: an entry named
// like another's temporary file (or like the tools' own) is one more file.
TEST(Mag, UnpackWritesEveryEntryWhateverItsNameLooksLike) {
  TempDir dir;
  const char* names[] = {"a", "a.part", "a.tmp", ".vetra-mag-1", "a~"};
  std::vector<PackRecord> records;
  // The fourth byte is name[1]; for "a" that is the terminating NUL, 0.
  for (const char* name : names) records.push_back({name, 0, 4, 0, {'d', 'a', 't', uint8_t(name[1])}});
  dir.Write("names.dat", EncodePack(records));
  Result r = RunMag(dir.Path(), {"unpack", "names.dat", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("5 files written"), std::string::npos) << r.out;
  size_t files = 0;
  // Exactly five files must remain, so no temporary file of the tool's own is left in the folder.
  for (const auto& entry : fs::directory_iterator(dir.Path() / "out")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 5u);
  for (const PackRecord& record : records) {
    // Each entry's bytes land under its own name, even when that name resembles another entry's
    // temporary file.
    EXPECT_EQ(FileBytes(dir.Path() / "out" / record.name), record.block) << record.name;
  }
}

}  // namespace

namespace {

// Whatever title and author it takes, a new magazine builds and checks: a
// title too wide for the title strip, one longer than the exit screen's
// line, words longer than a page's line, letters the pages' code page and
// the exit screen's lack, markup characters.
TEST(MagNew, WhateverItTakesBuildsAndChecks) {
  struct Case {
    std::string title;
    std::string author;
  } cases[] = {
      {"\u00dcn\u00efcode \u2603 {brace} *star* \u00ff [x](y)", "A <b>"},
      {"Wide Words Wonder Wide Words Wonder Wide Words Wonder", ""},
      {std::string(STARTER_MOST_TITLE, 'W'), std::string(STARTER_MOST_AUTHOR, 'M')},
      {"Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcdefgh", "Ada"},
      {"\u0416\u0443\u0440\u043d\u0430\u043b \u65e5\u672c\u8a9e \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",
       "\u0410\u0432\u0442\u043e\u0440 \u8457\u8005"},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case gets its own folder, m1 to m5, in the one TempDir.
    const std::string name = "m" + std::to_string(++n);
    std::vector<std::string> args = {"new", name, "--title", c.title};
    // --author is passed only when the case has one, so the first-listed and wide-word titles also
    // run without an author.
    if (!c.author.empty()) args.insert(args.end(), {"--author", c.author});
    const Result made = RunMag(dir.Path(), args);
    ASSERT_EQ(made.status, 0) << made.err;
    // The built output goes inside the new folder, and check must then accept it.
    const Result built = RunMag(dir.Path(), {"build", name, name + "/out"});
    EXPECT_EQ(built.status, 0) << built.err;
    const Result checked = RunMag(dir.Path(), {"check", name + "/out"});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  }
}

}  // namespace
