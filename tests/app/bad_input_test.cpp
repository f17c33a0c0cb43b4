// The whole reader over damaged files, and the bad inputs that no other
// test program reaches: pictures whose header promises more than they hold,
// a machine without an audio device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/music.h"
#include "app/viewer.h"
#include "soundkit/ims.h"
#include "support/damaged_magazine.h"
#include "support/headless.h"
#include "video/image16.h"

namespace {

TEST(BadInput, PicturesAreCutToTheRowsTheirBytesHold) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;
  } cases[] = {
      {"no bytes", {}, 0, 0},
      {"shorter than the header", {4, 0, 1}, 0, 0},
      {"header only", {4, 0, 1, 0}, 0, 0},
      {"width 0", {0, 0, 9, 0, 1, 2}, 0, 0},
      {"height 0", {2, 0, 0, 0, 1, 2, 3, 4}, 0, 0},
      {"one row of three promised", {2, 0, 3, 0, 1, 2, 3, 4}, 2, 1},
      {"a row and a half", {2, 0, 3, 0, 1, 2, 3, 4, 5, 6}, 2, 1},
      {"whole", {1, 0, 2, 0, 1, 2, 3, 4}, 1, 2},
      {"more bytes than promised", {1, 0, 1, 0, 1, 2, 3, 4}, 1, 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image16 image = ImageFromBytes(c.bytes.data(), int64_t(c.bytes.size()));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.pixels != nullptr, c.height > 0);
  }
}

TEST(BadInput, WithoutAnAudioDeviceTheKitStartsOnTheSilentDevice) {
  struct Case {
    const char* what;
    std::vector<std::string> outputs;
    bool defaultOpens;
  } cases[] = {
      {"no audio driver", {}, true},
      {"a driver without a device behind it", {"default output", "a card"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine m;
    m.host->audio.outputs = c.outputs;
    m.host->audio.defaultOpens = c.defaultOpens;
    ImsSettings s;
    ImsFillDefaults(s);
    ASSERT_EQ(ImsInit(s), 1);
    EXPECT_STREQ(ImsDeviceName(), "quiet");
    EXPECT_FALSE(m.host->audio.open);
    ImsClose();
  }
}

// The whole reader over the damaged magazine: the intro, a visit to every
// damaged page and tune, and the outro, to the exit screen with status 0.
TEST(BadInput, AMagazineOfDamagedFilesRunsFromStartToTheExitScreen) {
  TempDir dir;
  WriteDamagedMagazine(dir);
  HeadlessMachine m;
  m.host->keepFrames = 0;
  m->Files().SetCurrentDirectory(dir.Path());
  // (x, y, button) clicks, one every other frame from frame 2, then Esc twice.
  struct Click {
    int x, y;
    int button;
  } clicks[] = {
      {50, 300, 0},   {150, 30, 0},  {400, 300, 0},  {400, 300, 0},  // left half; help; next page
      {350, 30, 0},   {70, 310, 0},  {400, 200, 0},  {300, 300, 1},  // menu; garbage.tda; right button
      {190, 310, 0},  {350, 30, 0},  {310, 310, 0},  {400, 300, 0},  // help.tda 2; menu; crowded.tda
      {15, 110, 0},   {25, 110, 0},  {450, 20, 0},   {350, 30, 0},   // its links; back; menu
      {430, 310, 0},  {350, 210, 0}, {610, 5, 0},    {50, 20, 0},    // music3.xm; music2.xm; corner; music
      {20, 110, 0},   {100, 300, 0}, {300, 300, 1},  {300, 300, 1},  // silence; page turns and backs
  };
  uint64_t frame = 2;
  for (const Click& c : clicks) {
    m.host->AtRetrace(frame, [c](Machine&, HeadlessHost& h) {
      h.MoveTo(c.x, c.y);
      h.Tap(c.button);
    });
    frame += 2;
  }
  for (uint8_t scan : {60, 61, 62, 59, 77, 77, 80, 72, 63}) {  // F2, F3, F4, F1, turns, F5
    m.host->AtRetrace(frame++, [scan](Machine& mm, HeadlessHost&) { mm.PushKey(0, scan); });
  }
  m.host->AtRetrace(frame, [](Machine& mm, HeadlessHost&) { mm.PushKey(27, 1); });
  m.host->AtRetrace(frame + 1, [](Machine& mm, HeadlessHost&) { mm.PushKey(27, 1); });

  std::vector<std::string> args = {"vetra"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_EQ(m.Run([&] { return RunViewer(int(argv.size()), argv.data()); }), 0);
  m->PowerOff();
  EXPECT_EQ(m.host->out, "");
  EXPECT_EQ(m.host->err, "");
  EXPECT_STREQ(currentMusic, "silence");
  EXPECT_GE(m.host->retraces, frame + 2);
  // The short exit screen fills the cells it has; the rest stay blank.
  ASSERT_TRUE(m.host->terminal.textScreenShown);
  EXPECT_EQ(m.host->terminal.textScreen.substr(0, 5), "Short");
}

}  // namespace
