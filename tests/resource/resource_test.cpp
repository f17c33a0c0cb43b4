// The resource store: opening packs (sound and damaged), reading entries
// plain and compressed, the data/ folder, the cache and its reference counts,
// and the end of the run when a resource cannot be had.
#include "resource/resource.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "lib/pack_writer.h"
#include "support/headless.h"
#include "support/sample_bytes.h"

namespace {

// The four bytes AppendS32 gives for v; the tests below use it to write a pack's leading entry
// count by hand.
std::vector<uint8_t> Le32(int32_t v) {
  std::vector<uint8_t> b;
  AppendS32(b, v);
  return b;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Copies the span res.Bytes answers for the name, so it can be compared after later calls change
// the cache.
std::vector<uint8_t> Held(CResource& res, const char* name) {
  auto span = res.Bytes(name);
  return {span.begin(), span.end()};
}

// A folder for the pack and data/, and a machine whose DOS current directory
// it is.
struct Workplace {
  TempDir dir;
  HeadlessMachine m;
  // Relative names such as "vetra2.dat" and "data/a.txt" are then found inside the temporary
  // folder.
  Workplace() { m->Files().SetCurrentDirectory(dir.Path()); }

  // Runs `body` on a store opened on `pack` (directory-only mode for null)
  // inside the machine, and answers the exit status.
  int Run(const char* pack, const std::function<void(CResource&)>& body) {
    // The answer is the status the machine reports. The body answers 0, or -1 when Open fails, but
    // a run that the store ends answers 1, as the damage tests expect.
    return m.Run([&] {
      CResource res;
      // Open answers 1 on success, including directory-only mode with a null pack name.
      if (res.Open(pack) != 1) {
        ADD_FAILURE() << "the store did not open";
        return -1;
      }
      body(res);
      return 0;
    });
  }
};

TEST(PackOpen, DamagedHeadersDoNotOpenAndDirectoryOnlyModeFollows) {
  std::vector<uint8_t> oneEntryOfTwo = Le32(2);
  // The count claims two entries, but after the 4-byte count there is room for only one 24-byte
  // directory record plus 10 bytes, so the second record runs past the end.
  oneEntryOfTwo.resize(4 + 24 + 10, 'x');
  std::vector<uint8_t> hugeCount = Le32(INT32_MAX);
  // A count of INT32_MAX with only 100 bytes in the file: the directory cannot fit.
  hugeCount.resize(100, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"short count", {1, 0}},
      {"count 0", Le32(0)},
      {"negative count", Le32(-3)},
      {"directory past the end", oneEntryOfTwo},
      {"count too large for the file", hugeCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    w.dir.Write("vetra2.dat", c.bytes);
    // Written in every case, so that after each refused pack the folder is still served.
    w.dir.Write("data/a.txt", "from the folder");
    int status = w.m.Run([&] {
      CResource res;
      EXPECT_EQ(res.Open("vetra2.dat"), 0);
      EXPECT_EQ(res.isOpen, 0);
      EXPECT_EQ(res.entries, nullptr);
      // A failed Open leaves the store reusable: opening again with null gives directory-only mode
      // with no entries and no pack descriptor.
      EXPECT_EQ(res.Open(nullptr), 1);
      EXPECT_EQ(res.entryCount, 0);
      EXPECT_EQ(res.packFile, -1);
      res.Get("a.txt");
      EXPECT_EQ(Held(res, "a.txt"), Bytes("from the folder"));
      return 0;
    });
    EXPECT_EQ(status, 0);
    // No descriptor stays open, even after a pack that was opened and then refused.
    EXPECT_EQ(w.m->Files().OpenCount(), 0u);
  }

  Workplace w;
  w.m.Run([] {
    CResource res;
    EXPECT_EQ(res.Open("vetra2.dat"), 0);  // no such file
    return 0;
  });
}

TEST(PackOpen, BlocksFollowEachOtherByStoredLength) {
  // Plain 10 bytes, compressed to 7, plain 5: blocks at 76, 86 and 93.
  std::vector<uint8_t> packed = CompressLzo1x999(Bytes("aaaaaaaaa"));
  // Pins the packed length, which the offsets below depend on. The directory is a 4-byte count
  // plus three 24-byte records, so the first block starts at 4 + 72 = 76. Each later block starts
  // where the one before it ends, by its stored length: 76 + 10 = 86 for the plain block, then 86
  // + 7 = 93 for the compressed one.
  ASSERT_EQ(packed.size(), 7u);
  PackRecord records[] = {
      {"one", 0, 10, 0, Bytes("0123456789")},
      {"two", PACK_COMPRESSED, 9, 7, packed},
      {"three", 0, 5, 0, Bytes("abcde")},
  };
  Workplace w;
  w.dir.Write("vetra2.dat", EncodePack(records));
  EXPECT_EQ(w.Run("vetra2.dat",
                  [](CResource& res) {
                    ASSERT_EQ(res.entryCount, 3);
                    EXPECT_EQ(res.offsets[0], 76);
                    EXPECT_EQ(res.offsets[1], 86);
                    EXPECT_EQ(res.offsets[2], 93);
                    // Checked after Open on a pack that holds a compressed entry.
                    EXPECT_NE(res.packedBuffer, nullptr);
                    // Reading in reverse order shows that each entry is read from its own offset,
                    // not from where the previous read stopped.
                    res.Get("three");
                    res.Get("two");
                    res.Get("one");
                    EXPECT_EQ(Held(res, "three"), Bytes("abcde"));
                    EXPECT_EQ(Held(res, "two"), Bytes("aaaaaaaaa"));
                    EXPECT_EQ(Held(res, "one"), Bytes("0123456789"));
                  }),
            0);
}

TEST(PackGet, EntriesRoundTripCompressedAndPlainWhateverTheLetterCase) {
  const auto text = TextBytes(3000);
  const auto noise = NoiseBytes(2000);
  const auto font = TextBytes(700, 2);
  CPackWriter writer;
  writer.Add("mainmenu.tda", text);
  writer.Add("noise.bin", noise);
  writer.AddPlain("FONT1.TDF", font);
  Workplace w;
  w.dir.Write("vetra2.dat", writer.Build());
  EXPECT_EQ(w.Run("vetra2.dat",
                  [&](CResource& res) {
                    ASSERT_EQ(res.entryCount, 3);
                    // Build put FONT1.TDF at index 0. Add stored noise.bin plain (flags 0), while
                    // the text was compressed.
                    EXPECT_EQ(res.entries[1].flags, PACK_COMPRESSED);  // mainmenu.tda
                    EXPECT_EQ(res.entries[2].flags, 0);                // noise.bin
                    uint8_t* menu = res.Get("MAINMENU.TDA");
                    EXPECT_EQ(res.Size("mainmenu.tda"), 3000);
                    EXPECT_EQ(Held(res, "mainmenu.tda"), text);
                    // The first 12 characters make the name.
                    EXPECT_EQ(res.Get("MainMenu.tdaXYZ"), menu);
                    EXPECT_EQ(res.RefCount("mainmenu.tda"), 2);
                    res.Get("noise.bin");
                    EXPECT_EQ(Held(res, "NOISE.BIN"), noise);
                    res.Get("font1.tdf");
                    EXPECT_EQ(Held(res, "font1.tdf"), font);
                  }),
            0);
  // Nothing was written to the error stream for any of these reads.
  EXPECT_EQ(w.m.host->err, "");
}

// Names are found through the directory's index as they compare: letter
// case ignored, only the first 12 characters, nothing after a terminator, and
// only the first entry of a name, among thousands of entries.
TEST(PackGet, EveryNameIsFoundAsNamesCompareAndTheFirstOfANameWins) {
  std::vector<PackRecord> records;
  auto plain = [&](std::string name, std::string_view text) {
    records.push_back({std::move(name), 0, int32_t(text.size()), 0, Bytes(text)});
  };
  plain("Twelve.CHARS", "twelve");                    // no terminator
  // Equal to "Twelve.CHARS" when letter case is ignored.
  plain("twelve.chars", "second of the name");        // never used
  plain(std::string("dot.bin\0junk", 12), "dot");    // bytes after the NUL not examined
  // Enough entries that each lookup has to go through the directory's index.
  for (int i = 0; i < 3000; ++i) plain("e" + std::to_string(i) + ".bin", std::to_string(i));
  plain("E17.BIN", "second of e17.bin");               // never used
  Workplace w;
  w.dir.Write("vetra2.dat", EncodePack(records));
  struct Case {
    const char* asked;
    std::string_view bytes;
  } cases[] = {
      {"TWELVE.chars", "twelve"}, {"twelve.charsXYZ", "twelve"}, {"DOT.BIN", "dot"},
      {"e0.bin", "0"},            {"e17.bin", "17"},             {"E2999.BIN", "2999"},
  };
  EXPECT_EQ(w.Run("vetra2.dat",
                  [&](CResource& res) {
                    for (const Case& c : cases) {
                      res.Get(c.asked);
                      // Held is given the asked name too, so Bytes finds names by the same
                      // comparison that Get uses.
                      EXPECT_EQ(Held(res, c.asked), Bytes(c.bytes)) << c.asked;
                    }
                  }),
            0);
}

// Damage done to a sound pack of one compressed entry "pic.btm" and one plain
// entry "tail.txt".
struct Damage {
  const char* what;
  const char* name;  // the entry damaged
  std::function<void(std::vector<PackRecord>&)> apply;
};

TEST(PackGet, DamagedEntryIsReadFromTheFolderElseTheRunEnds) {
  const auto picture = TextBytes(2400);
  const auto packed = CompressLzo1x999(picture);
  ASSERT_LT(packed.size(), picture.size());
  const Damage damages[] = {
      {"damaged LZO block", "pic.btm",
       [](auto& r) {
         // Overwrites every third byte from index 2 with 0xFF, so the LZO stream no longer
         // decodes.
         for (size_t i = 2; i < r[0].block.size(); i += 3) r[0].block[i] = 0xFF;
       }},
      {"unpacks to fewer bytes than its size", "pic.btm", [](auto& r) { r[0].size += 1; }},
      {"unpacks to more bytes than its size", "pic.btm", [](auto& r) { r[0].size -= 1; }},
      {"size beyond what its block can give", "pic.btm", [](auto& r) { r[0].size = INT32_MAX; }},
      {"packed size 0", "pic.btm",
       [](auto& r) {
         // A compressed entry with no stored bytes at all.
         r[0].packedSize = 0;
         r[0].block.clear();
       }},
      {"block past the end of the file", "pic.btm",
       [](auto& r) {
         r[1].block.clear();
         // With tail's block removed and pic's block halved, pic's stored packed length reaches
         // past the end of the file.
         r[0].block.resize(r[0].block.size() / 2);
       }},
      {"plain block past the end of the file", "tail.txt", [](auto& r) { r[1].size += 1; }},
      {"size 0", "tail.txt",
       [](auto& r) {
         r[1].size = 0;
         r[1].block.clear();
       }},
      {"negative size", "tail.txt", [](auto& r) { r[1].size = -5; }},
  };
  for (const Damage& d : damages) {
    // Each damage is tried twice: once with a spare copy in data/, and once with no copy anywhere.
    for (bool inFolder : {true, false}) {
      SCOPED_TRACE(std::string(d.what) + (inFolder ? ", in data/" : ", nowhere else"));
      std::vector<PackRecord> records = {
          {"pic.btm", PACK_COMPRESSED, int32_t(picture.size()), int32_t(packed.size()), packed},
          {"tail.txt", 0, 4, 0, Bytes("tail")},
      };
      d.apply(records);
      Workplace w;
      w.dir.Write("vetra2.dat", EncodePack(records));
      if (inFolder) w.dir.Write(std::string("data/") + d.name, "spare copy");
      // With no spare copy, Get ends the run with status 1, so the check after it is never
      // reached.
      int status = w.Run("vetra2.dat", [&](CResource& res) {
        res.Get(d.name);
        EXPECT_EQ(Held(res, d.name), Bytes("spare copy"));
      });
      // Neither outcome prints anything to standard output.
      EXPECT_EQ(w.m.host->out, "");
      if (inFolder) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(w.m.host->err, "");
      } else {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(w.m.host->err, std::string("vetra: damaged resource: ") + d.name + "\n");
      }
    }
  }
}

TEST(Cache, ReferenceCountsAndReadingAgainAfterTheLastRelease) {
  Workplace w;
  w.dir.Write("data/a.txt", "first");
  EXPECT_EQ(w.Run(nullptr,
                  [&](CResource& res) {
                    uint8_t* a = res.Get("a.txt");
                    EXPECT_EQ(res.Get("A.TXT"), a);
                    // Each Get of a cached name adds one reference, whatever its letter case.
                    EXPECT_EQ(res.RefCount("a.txt"), 2);
                    // While held, the cached bytes are served: no new read.
                    w.dir.Write("data/a.txt", "second");
                    EXPECT_EQ(res.Get("a.txt"), a);
                    EXPECT_EQ(res.Release("a.txt"), 1);
                    // Release answers 1 while the name is cached. After three Gets and two
                    // Releases one reference is left, and the first contents are still served.
                    EXPECT_EQ(res.Release("a.txt"), 1);
                    EXPECT_EQ(res.RefCount("a.txt"), 1);
                    EXPECT_EQ(Held(res, "a.txt"), Bytes("first"));
                    EXPECT_EQ(res.Release("a.txt"), 1);
                    EXPECT_EQ(res.RefCount("a.txt"), 0);
                    // Dropping the last reference removes the record. Here it was the only one, so
                    // the cache list becomes empty.
                    EXPECT_EQ(res.cache, nullptr);
                    // Releasing a name that is not cached answers 0.
                    EXPECT_EQ(res.Release("a.txt"), 0);
                    res.Get("a.txt");
                    // With the record gone, Get reads the file again and finds its new contents.
                    EXPECT_EQ(Held(res, "a.txt"), Bytes("second"));
                  }),
            0);
}

TEST(Cache, CloseKeepsHandedOutBytesReadable) {
  Workplace w;
  CPackWriter writer;
  writer.Add("page.tda", TextBytes(500));
  w.dir.Write("vetra2.dat", writer.Build());
  w.dir.Write("data/b.txt", "folder");
  EXPECT_EQ(w.Run("vetra2.dat",
                  [&](CResource& res) {
                    uint8_t* page = res.Get("page.tda");
                    uint8_t* b = res.Get("b.txt");
                    EXPECT_EQ(res.Close(), 1);
                    // A second Close still answers 1.
                    EXPECT_EQ(res.Close(), 1);
                    // Bytes that Get handed out stay readable after Close, both from the pack and
                    // from the folder.
                    EXPECT_EQ(std::memcmp(page, TextBytes(500).data(), 500), 0);
                    EXPECT_EQ(std::memcmp(b, "folder", 6), 0);
                    EXPECT_EQ(res.Release("page.tda"), 0);  // the cache went with Close
                    EXPECT_EQ(res.Open("vetra2.dat"), 1);
                    // After reopening, the entry is read into a new block rather than the old
                    // pointer.
                    EXPECT_NE(res.Get("page.tda"), page);  // read anew
                  }),
            0);
  // No descriptor is left open after Close, reopening and the end of the run.
  EXPECT_EQ(w.m->Files().OpenCount(), 0u);
}

TEST(DataFolder, NamesThePackLacksComeFromTheFolder) {
  Workplace w;
  CPackWriter writer;
  writer.Add("inpack.txt", Bytes("in the pack"));
  w.dir.Write("vetra2.dat", writer.Build());
  w.dir.Write("data/extra.txt", "beside the pack");
  w.dir.Write("data/readme.txt", "small letters");
  w.dir.Write("data/abcdefgh.txt", "twelve");
  // The pack's entry is found first, so this copy is never read.
  w.dir.Write("data/inpack.txt", "shadowed by the pack");
  EXPECT_EQ(w.Run("vetra2.dat",
                  [](CResource& res) {
                    res.Get("inpack.txt");
                    EXPECT_EQ(Held(res, "inpack.txt"), Bytes("in the pack"));
                    res.Get("extra.txt");
                    EXPECT_EQ(Held(res, "extra.txt"), Bytes("beside the pack"));
                    // An upper-case request finds a file named in lower case.
                    res.Get("README.TXT");
                    EXPECT_EQ(Held(res, "readme.txt"), Bytes("small letters"));
                    // The name is cut to 12 characters, "abcdefgh.txt", before the folder is
                    // searched.
                    res.Get("abcdefgh.txtmore");
                    EXPECT_EQ(Held(res, "abcdefgh.txt"), Bytes("twelve"));
                  }),
            0);
  EXPECT_EQ(w.m.host->err, "");
}

TEST(DataFolder, EmptyFilesAndNamesLeavingTheFolderAreMissing) {
  struct Case {
    const char* name;
    const char* file;  // what the name would reach
  } cases[] = {
      {"empty.txt", "data/empty.txt"},
      {"../x", "x"},
      {"..\\x", "x"},
      {"a/b", "data/a/b"},
      {"a\\b", "data/a/b"},
      {"c:x", "data/c:x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workplace w;
    // Each file really exists where the name would reach, so refusing it is a matter of the name.
    // Only empty.txt is written with no contents.
    w.dir.Write(c.file, std::string_view(c.name) == "empty.txt" ? "" : "outside");
    int status = w.Run(nullptr, [&](CResource& res) { res.Get(c.name); });
    // Every case ends the run as a missing resource.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(w.m.host->out, "");
    EXPECT_EQ(w.m.host->err, std::string("vetra: missing resource: ") + c.name + "\n");
  }

  // The pack is no file system: it may hold such a name.
  PackRecord odd[] = {{"a/b", 0, 4, 0, Bytes("pack")}};
  Workplace w;
  // A pack whose only entry is named "a/b".
  w.dir.Write("vetra2.dat", EncodePack(odd));
  EXPECT_EQ(w.Run("vetra2.dat",
                  [](CResource& res) {
                    res.Get("a/b");
                    EXPECT_EQ(Held(res, "a/b"), Bytes("pack"));
                  }),
            0);
}

}  // namespace

namespace {

// A file of `size` bytes that takes no room on disk.
void WriteSparse(const std::filesystem::path& path, off_t size) {
  std::filesystem::create_directories(path.parent_path());
  // ftruncate extends the file to `size` without writing data, so even multi-gigabyte sizes are
  // cheap to create.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

}  // namespace

// Sizes far beyond a magazine's needs are refused before memory is asked
// for them, with a line that says why; the limit itself is still served.
TEST(Limits, ResourcesLargerThanTheStoreGivesEndTheRunBeforeAnyLargeAllocation) {
  {
    // A decompression bomb: a small block that unpacks to more than the limit.
    std::vector<uint8_t> zeros(size_t(RESOURCE_MAX_SIZE) + 1, 0);
    auto packed = CompressLzo1x999(zeros);
    // All zeros compress to under 1 MiB, so the pack is small while its size field claims more
    // than the limit.
    ASSERT_LT(packed.size(), 1u << 20);
    PackRecord bomb[] = {{"bomb.btm", PACK_COMPRESSED, int32_t(zeros.size()), int32_t(packed.size()), packed}};
    Workplace w;
    w.dir.Write("vetra2.dat", EncodePack(bomb));
    EXPECT_EQ(w.Run("vetra2.dat", [](CResource& res) { res.Get("bomb.btm"); }), 1);
    EXPECT_EQ(w.m.host->err, "vetra: resource too large: bomb.btm (over 64 MiB)\n");
  }
  // Sizes tested: one byte past the limit, INT32_MAX, 2^31 (past a signed 32-bit value) and 5 GiB
  // (past 32 bits).
  for (off_t size : {off_t(RESOURCE_MAX_SIZE) + 1, (off_t(1) << 31) - 1, off_t(1) << 31, off_t(5) << 30}) {
    SCOPED_TRACE(size);
    Workplace w;
    WriteSparse(w.dir.Path() / "data" / "end_txt.ans", size);
    EXPECT_EQ(w.Run(nullptr, [](CResource& res) { res.Get("end_txt.ans"); }), 1);
    EXPECT_EQ(w.m.host->err, "vetra: resource too large: end_txt.ans (over 64 MiB)\n");
  }
  Workplace w;
  // A file of exactly RESOURCE_MAX_SIZE is still served.
  WriteSparse(w.dir.Path() / "data" / "big.xm", RESOURCE_MAX_SIZE);
  EXPECT_EQ(w.Run(nullptr,
                  [](CResource& res) {
                    res.Get("big.xm");
                    EXPECT_EQ(res.Size("big.xm"), RESOURCE_MAX_SIZE);
                  }),
            0);
}

// data/ is read as what it is at the moment of the open, and never beyond
// the magazine's folder: a link out of it is not followed (one that stays
// inside is), and a FIFO or a folder is refused at once instead of waited on.
TEST(DataFolder, LinksOutOfTheMagazineAndFilesThatAreNotRegularAreMissing) {
  // Shared by all cases, so any case that moves its file must restore it.
  TempDir outside;
  outside.Write("secret.txt", "outside");
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& data)> make;
    bool served;
  } cases[] = {
      {"link to a file outside", [&](auto& d) { std::filesystem::create_symlink(outside.Path() / "secret.txt", d / "a.txt"); }, false},
      {"relative link climbing out", [&](auto& d) { std::filesystem::create_symlink("../../" + outside.Path().filename().string() + "/secret.txt", d / "a.txt"); }, false},
      {"link to a folder outside", [&](auto& d) {
         // data/ itself becomes a link to the outside folder. The secret is renamed a.txt so the
         // name exists through that link.
         std::filesystem::remove(d);
         std::filesystem::create_directory_symlink(outside.Path(), d);
         std::filesystem::rename(outside.Path() / "secret.txt", outside.Path() / "a.txt");
       }, false},
      {"link inside the magazine", [&](auto& d) {
         std::ofstream(d / "real.txt") << "inside";
         std::filesystem::create_symlink("real.txt", d / "a.txt");
       }, true},
      {"FIFO", [&](auto& d) { ASSERT_EQ(::mkfifo((d / "a.txt").c_str(), 0600), 0); }, false},
      {"folder", [&](auto& d) { std::filesystem::create_directory(d / "a.txt"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workplace w;
    std::filesystem::create_directories(w.dir.Path() / "data");
    c.make(w.dir.Path() / "data");
    int status = w.Run(nullptr, [&](CResource& res) {
      res.Get("a.txt");
      // Only the served case gets past Get. In the other cases the run ends inside Get.
      EXPECT_EQ(Held(res, "a.txt"), Bytes("inside"));
    });
    EXPECT_EQ(status, c.served ? 0 : 1);
    if (!c.served) {
      EXPECT_EQ(w.m.host->err, "vetra: missing resource: a.txt\n");
    }
    if (std::string_view(c.what) == "link to a folder outside") {
      // Puts the secret back under its own name for the cases that follow.
      std::filesystem::rename(outside.Path() / "a.txt", outside.Path() / "secret.txt");
    }
  }
}
