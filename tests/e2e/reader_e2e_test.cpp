// The reader as users run it: the real program in a window of a private X
// server, driven by xdotool, its sound recorded by SDL's disk audio driver
// (or played on its dummy driver, or on whatever SDL finds when no driver is
// named), its standard output and error and its exit status read as a shell
// would.
#include <gtest/gtest.h>

#include <csignal>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/viewer.h"
#include "e2e/child_process.h"
#include "e2e/x_server.h"
#include "format/panel_layout.h"
#include "input/mouse.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "machine/text_screen.h"
#include "support/fixture_magazine.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The window is centred on the server's screen (there is no window manager).
constexpr int kWindowLeft = (XServer::SCREEN_WIDTH - kScreenWidth) / 2;
constexpr int kWindowTop = (XServer::SCREEN_HEIGHT - kScreenHeight) / 2;
// Where a page's first letter shows its top-left pixel.
constexpr int kLetterX = 8;
constexpr int kLetterY = 80;
// Disk audio: 44,100 frames a second of two 16-bit samples.
constexpr size_t kAudioSecond = 44100 * 4;

// A 640 x 480 screen in 5:6:5.
using Screen = std::vector<uint16_t>;

Screen ToScreen(const Picture& p) {
  Screen s;
  if (p.width != kScreenWidth || p.height != kScreenHeight) return s;
  s.resize(size_t(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) s[size_t(y) * kScreenWidth + x] = p.Pixel565(x, y);
  }
  return s;
}

// Where two screens differ: a count and the first place, for the failure message.
std::string Difference(const Screen& got, const Screen& want) {
  if (got.size() != want.size()) return "sizes differ";
  size_t count = 0;
  size_t first = got.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    if (count++ == 0) first = i;
  }
  if (count == 0) return "none";
  char line[128];
  std::snprintf(line, sizeof line, "%zu pixels, first at (%zu, %zu): 0x%04X instead of 0x%04X", count,
                first % kScreenWidth, first / kScreenWidth, got[first], want[first]);
  return line;
}

// What the headless machine shows for the same magazine, command line and
// pointer (where the reader puts it at start) a few frames after the start,
// and the text screen it leaves when asked to close then.
struct HeadlessRun {
  Screen frame;
  std::string textScreen;
};

HeadlessRun RunHeadless(const fs::path& folder, std::vector<std::string> args) {
  HeadlessMachine m;
  m->Files().SetCurrentDirectory(folder);
  HeadlessRun run;
  m.host->AtRetrace(3, [&](Machine& machine, HeadlessHost& host) {
    HeadlessHost::Frame f = host.CurrentFrame();
    run.frame.resize(size_t(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) run.frame[size_t(y) * f.width + x] = f.Pixel16(x, y);
    }
    machine.RequestLeave();
  });
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  m.Run([&] { return RunViewer(int(argv.size()), argv.data()); });
  m->PowerOff();
  run.textScreen = m.host->terminal.textScreen;
  return run;
}

// A PNG file's pixels as 8-bit RGB; empty when it cannot be read.
std::vector<uint8_t> ReadPng(const fs::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return rgb;
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    rgb.clear();
    return rgb;
  }
  width = int(image.width);
  height = int(image.height);
  return rgb;
}

// 5:6:5 widened to 8 bits a colour by repeating the top bits.
void Widen(uint16_t p, uint8_t* rgb) {
  unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
  rgb[0] = uint8_t(r << 3 | r >> 2);
  rgb[1] = uint8_t(g << 2 | g >> 4);
  rgb[2] = uint8_t(b << 3 | b >> 2);
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = Clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

size_t FileSize(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size_t(size);
}

// Bytes [from, end of file) of a file.
std::string FileFrom(const fs::path& path, size_t from) {
  std::string all = ReadWholeFile(path);
  return from < all.size() ? all.substr(from) : std::string();
}

bool AllZero(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

// The exit screen as the reader prints it where standard output is no terminal.
std::string ExpectedExitScreen(const TempDir& dir) {
  std::vector<uint8_t> cells = ReadFileBytes(dir.Path() / "data" / "end_txt.ans");
  cells.resize(4000);
  return RenderTextScreen(cells.data(), false);
}

class ReaderOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFixtureMagazine(dir);
    std::string why;
    ASSERT_TRUE(x.Start(dir.Path() / "xvfb.log", why)) << why;
  }

  void TearDown() override {
    reader.Stop();
    x.Stop();
  }

  // Starts the reader in `folder` with its sound going to SDL's audio
  // driver `driver` (the disk audio file by default; an empty name names
  // none), and waits for its window (0 when it did not come).
  unsigned long StartReader(std::vector<std::string> args, bool waitForWindow = true,
                            const std::string& driver = "disk") {
    // The pointer stands where the reader puts it at start: its first frames
    // show it there whether the window sees it before or after the warp.
    EXPECT_TRUE(x.Xdotool({"mousemove", std::to_string(kWindowLeft + MOUSE_START),
                           std::to_string(kWindowTop + MOUSE_START)}));
    ChildOptions o;
    o.argv = {VETRA_BINARY};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    // Nothing of the user's desktop or sound settings reaches the reader.
    o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "IMSSETUP",
                                "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE",
                                "SDL_DISKAUDIODELAY", "ASAN_OPTIONS", "VETRA_VIDEO_PATH"});
    o.env.push_back("DISPLAY=" + x.Name());
    // Built with AddressSanitizer, the reader is checked for memory errors
    // but not for leaks: the window system's and the audio libraries keep
    // allocations to the end of the process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    o.env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                    "detect_leaks=0");
    if (!driver.empty()) o.env.push_back("SDL_AUDIODRIVER=" + driver);
    o.env.push_back("SDL_DISKAUDIOFILE=" + Audio().string());
    o.folder = folder;
    o.out = dir.Path() / "stdout.txt";
    o.err = dir.Path() / "stderr.txt";
    std::string why;
    EXPECT_TRUE(reader.Start(o, why)) << why;
    if (!waitForWindow) return 0;
    // "Vetra" until the panel names its page: "Vetra - Main menu".
    window = x.WaitForWindow("Vetra( - .*)?", 20s);
    EXPECT_NE(window, 0u) << "no window; stderr: " << Err();
    return window;
  }

  fs::path Audio() const { return dir.Path() / "audio.raw"; }
  std::string Out() const { return ReadWholeFile(dir.Path() / "stdout.txt"); }
  std::string Err() const { return ReadWholeFile(dir.Path() / "stderr.txt"); }

  // Polls the window until `ok` holds for what it shows; the last screen seen in `last`.
  bool WaitForScreen(const std::function<bool(const Screen&)>& ok, Screen* last = nullptr,
                     std::chrono::milliseconds limit = 10s) {
    Screen seen;
    bool done = PollUntil(
        [&] {
          Picture p;
          if (!x.Capture(window, p)) return false;
          seen = ToScreen(p);
          return !seen.empty() && ok(seen);
        },
        limit);
    if (last != nullptr) *last = seen;
    return done;
  }

  bool WaitForPixel(int px, int py, uint16_t colour) {
    return WaitForScreen([&](const Screen& s) { return s[size_t(py) * kScreenWidth + px] == colour; });
  }

  bool Key(const std::string& key) { return x.Xdotool({"key", key}); }

  // Waits for the reader's end; its status, or -1 when it did not end in time.
  int Finish(std::chrono::milliseconds limit = 20s) {
    if (!reader.Wait(limit)) return -1;
    return reader.Status();
  }

  TempDir dir;
  fs::path folder = dir.Path();  // the magazine the reader reads
  XServer x;
  ChildProcess reader;
  unsigned long window = 0;
};

TEST_F(ReaderOnX, ShowsTheHeadlessMachinesFrameAndF12SavesIt) {
  Screen want = RunHeadless(dir.Path(), {"vetra", "/nointro"}).frame;
  ASSERT_EQ(want.size(), size_t(kScreenWidth) * kScreenHeight);
  ASSERT_NE(StartReader({"/nointro"}), 0u);
  int width = 0, height = 0;
  ASSERT_TRUE(x.WindowSize(window, width, height));
  EXPECT_EQ(width, kScreenWidth);  // shown at 1x on the 800 x 600 screen
  EXPECT_EQ(height, kScreenHeight);

  Screen seen;
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return s == want; }, &seen))
      << "the window differs from the headless frame: " << Difference(seen, want);

  // F12: the frame buffer, widened to 8 bits a colour, under the next free name.
  std::vector<uint8_t> wantRgb(want.size() * 3);
  for (size_t i = 0; i < want.size(); ++i) Widen(want[i], &wantRgb[i * 3]);
  for (const char* name : {"vetra-0001.png", "vetra-0002.png"}) {
    ASSERT_TRUE(Key("F12"));
    ASSERT_TRUE(PollUntil([&] { return Err().find(name) != std::string::npos; }, 10s)) << Err();
    int w = 0, h = 0;
    std::vector<uint8_t> rgb = ReadPng(dir.Path() / name, w, h);
    EXPECT_EQ(w, kScreenWidth);
    EXPECT_EQ(h, kScreenHeight);
    EXPECT_TRUE(rgb == wantRgb) << name << " differs from the screen";
  }

  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
}

// With no window manager, full screen (F11, Alt+Enter) fills the screen
// with the picture centred and whole, and gives the window back its place.
// The title names the page, and after F12 where the picture went.
TEST_F(ReaderOnX, FullScreenStaysCentredAndTheTitleTellsThePageAndTheSavedPicture) {
  Screen want = RunHeadless(dir.Path(), {"vetra", "/nointro"}).frame;
  ASSERT_NE(StartReader({"/nointro"}), 0u);
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return s == want; }));
  auto title = [&] {
    std::string name;
    x.Xdotool({"getwindowname", std::to_string(window)}, &name);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  };
  EXPECT_TRUE(PollUntil([&] { return title() == "Vetra - Main menu"; }, 10s)) << title();

  // Without a window manager the window moves under a pointer that stands
  // still and no motion tells the reader, so the pointer may stand elsewhere
  // for a while: the picture is compared above and below the pointer's rows
  // (the whole width, the top and the bottom edge: centred and whole).
  auto edges = [&](const Screen& s) {
    auto rows = [&](int from, int to) {
      return std::equal(s.begin() + from * kScreenWidth, s.begin() + to * kScreenWidth,
                        want.begin() + from * kScreenWidth);
    };
    return s.size() == want.size() && rows(0, 100) && rows(400, kScreenHeight);
  };
  for (const char* key : {"F11", "alt+Return"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Key(key));
    int width = 0, height = 0;
    ASSERT_TRUE(PollUntil([&] {
      return x.WindowSize(window, width, height) && width == XServer::SCREEN_WIDTH &&
             height == XServer::SCREEN_HEIGHT;
    }, 10s)) << width << " x " << height;
    Screen inner;
    ASSERT_TRUE(PollUntil([&] {
      Picture p;
      if (!x.Capture(window, p) || p.width != XServer::SCREEN_WIDTH) return false;
      Picture middle;
      middle.width = kScreenWidth;
      middle.height = kScreenHeight;
      for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t* row = &p.rgb[(size_t(y + kWindowTop) * p.width + kWindowLeft) * 3];
        middle.rgb.insert(middle.rgb.end(), row, row + kScreenWidth * 3);
      }
      inner = ToScreen(middle);
      return edges(inner);
    }, 10s)) << "full screen shows the picture elsewhere: " << Difference(inner, want);
    ASSERT_TRUE(Key(key));
    ASSERT_TRUE(PollUntil([&] {
      return x.WindowSize(window, width, height) && width == kScreenWidth && height == kScreenHeight;
    }, 10s)) << width << " x " << height;
    EXPECT_TRUE(WaitForScreen(edges));
  }

  ASSERT_TRUE(Key("F12"));
  const std::string saved = "Vetra - Main menu - screen saved as " + (dir.Path() / "vetra-0001.png").string();
  EXPECT_TRUE(PollUntil([&] { return title() == saved; }, 10s)) << title();
  // A page of another title (the help button): the notice goes.
  ASSERT_TRUE(x.Xdotool({"mousemove", "--window", std::to_string(window), "150", "30", "click", "1"}));
  EXPECT_TRUE(PollUntil([&] { return title() == "Vetra - Help"; }, 10s)) << title();
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
}

// Both ways of drawing the window show the machine's frame pixel for pixel;
// the window's surface loads no graphics library (software OpenGL's libLLVM
// least of all).
TEST_F(ReaderOnX, EachVideoPathShowsTheHeadlessMachinesFrame) {
  Screen want = RunHeadless(dir.Path(), {"vetra", "/nointro"}).frame;
  for (const char* path : {"surface", "texture"}) {
    SCOPED_TRACE(path);
    ASSERT_NE(StartReader({"/nointro", std::string("--video-path=") + path}), 0u);
    Screen seen;
    EXPECT_TRUE(WaitForScreen([&](const Screen& s) { return s == want; }, &seen))
        << "the window differs from the headless frame: " << Difference(seen, want);
    if (std::string(path) == "surface") {
      std::string maps = ReadWholeFile("/proc/" + std::to_string(reader.Pid()) + "/maps");
      EXPECT_NE(maps.find("libSDL2"), std::string::npos);
      EXPECT_EQ(maps.find("libLLVM"), std::string::npos);
      EXPECT_EQ(maps.find("libGL"), std::string::npos);
    }
    ASSERT_TRUE(x.AskToClose(window));
    EXPECT_EQ(Finish(), 0) << Err();
  }
}

TEST_F(ReaderOnX, LinksArrowKeysAndTheRightButtonChangeThePageOnScreen) {
  ASSERT_NE(StartReader({"/nointro"}), 0u);
  ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A')));
  std::string w = std::to_string(window);
  struct Step {
    std::vector<std::string> input;
    char letter;  // the first letter of the page shown after it
  } steps[] = {
      // Link 0 of the main menu (screen 100,100 to 200,120): help.tda page 2.
      {{"mousemove", "--window", w, "120", "105", "click", "1"}, 'I'},
      {{"key", "Left"}, 'H'},
      {{"key", "Right"}, 'I'},
      {{"click", "3"}, 'A'},  // back to the main menu
      // Off every link and button, right of the middle: the next page.
      {{"mousemove", "--window", w, "500", "300", "click", "1"}, 'B'},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(x.Xdotool(step.input)) << step.input[0];
    EXPECT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel(step.letter)))
        << "after " << step.input.back() << ": expected the page of '" << step.letter << "'";
  }
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0);
}

TEST_F(ReaderOnX, F2PlaysSoundAndF5LeavesOnlySilence) {
  ASSERT_NE(StartReader({"/nointro"}), 0u);
  // The first tune plays from the start.
  ASSERT_TRUE(PollUntil([&] { return !AllZero(FileFrom(Audio(), 0)); }, 10s)) << "no sound at start";
  struct Step {
    const char* key;
    bool sound;
  } steps[] = {{"F5", false}, {"F2", true}, {"F5", false}};
  for (const Step& step : steps) {
    ASSERT_TRUE(Key(step.key));
    size_t pressed = FileSize(Audio());
    if (step.sound) {
      EXPECT_TRUE(PollUntil([&] { return !AllZero(FileFrom(Audio(), pressed)); }, 10s))
          << "no sound after " << step.key;
    } else {
      // What was mixed before the key may still be on its way to the file:
      // half a second later only silence comes, for a whole second.
      size_t from = pressed + kAudioSecond / 2;
      ASSERT_TRUE(PollUntil([&] { return FileSize(Audio()) >= from + kAudioSecond; }, 10s));
      EXPECT_TRUE(AllZero(FileFrom(Audio(), from))) << "sound after " << step.key;
    }
  }
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0);
}

// "-nointro" is not one of the reader's switches: the intro cover shows; a
// left click ends it early, and the main menu follows.
TEST_F(ReaderOnX, DashNointroIsNoSwitchAndTheIntroCoverShows) {
  ASSERT_NE(StartReader({"-nointro"}), 0u);
  ASSERT_TRUE(WaitForPixel(5, 5, FIXTURE_COVER)) << "no intro cover";
  ASSERT_TRUE(x.Xdotool({"mousemove", "--window", std::to_string(window), "320", "240", "click", "1"}));
  ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A'))) << "no main menu after the click";
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
}

TEST_F(ReaderOnX, EscTwiceEndsWithTheExitScreenAndStatusZero) {
  ASSERT_NE(StartReader({"-i"}), 0u);
  ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A')));
  ASSERT_TRUE(Key("Escape"));
  ASSERT_TRUE(WaitForPixel(550, 30, FIXTURE_EXIT)) << "no exit prompt";
  ASSERT_TRUE(Key("Escape"));
  ASSERT_TRUE(WaitForPixel(5, 5, FIXTURE_END_COVER)) << "no outro cover";
  ASSERT_TRUE(Key("space"));  // ends the outro cover early
  EXPECT_EQ(Finish(), 0) << Err();
  EXPECT_EQ(Out(), ExpectedExitScreen(dir));
  EXPECT_EQ(Err().find("vetra:"), std::string::npos) << Err();  // nothing reported
}

// Whatever the audio driver gives (SDL's dummy driver rounds the buffer it
// was asked for and opens in a size of its own; without a driver named, SDL
// takes what the machine has, or nothing), the reader shows the magazine,
// leaves with Esc twice and prints the exit screen.
class ReaderOnAudioDriver : public ReaderOnX, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReaderOnAudioDriver, ShowsTheMagazineAndEndsWithEscTwice) {
  ASSERT_NE(StartReader({"/nointro"}, true, GetParam()), 0u);
  ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A'))) << Err();
  ASSERT_TRUE(Key("Escape"));
  ASSERT_TRUE(WaitForPixel(550, 30, FIXTURE_EXIT)) << "no exit prompt";
  ASSERT_TRUE(Key("Escape"));
  ASSERT_TRUE(WaitForPixel(5, 5, FIXTURE_END_COVER)) << "no outro cover";
  ASSERT_TRUE(Key("space"));
  EXPECT_EQ(Finish(), 0) << Err();
  EXPECT_EQ(Out(), ExpectedExitScreen(dir));
  // No library speaks on the terminal (ALSA's probe on a machine without a
  // sound card, SDL's note on its disk driver); the reader itself has
  // nothing to say on this run.
  EXPECT_EQ(Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReaderOnAudioDriver, ::testing::Values("disk", "dummy", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param != '\0' ? info.param : "none_named");
                         });

TEST_F(ReaderOnX, ClosingTheWindowEndsInOrderWithTheExitScreen) {
  ASSERT_NE(StartReader({"/NOINTRO"}), 0u);
  ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A')));
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(5s), 0) << Err();  // the outro cover ends at once
  EXPECT_EQ(Out(), ExpectedExitScreen(dir));
  EXPECT_EQ(Err().find("vetra:"), std::string::npos) << Err();  // nothing reported
}

// Ctrl+C, a termination request and the terminal hanging up end the run as
// closing the window does: in order, with the exit screen and status 0.
TEST_F(ReaderOnX, SignalsToLeaveEndInOrderWithTheExitScreen) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ASSERT_NE(StartReader({"/nointro"}), 0u);
    ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A')));
    ASSERT_EQ(kill(reader.Pid(), signal), 0);
    EXPECT_EQ(Finish(5s), 0) << Err();
    EXPECT_EQ(Out(), ExpectedExitScreen(dir));
  }
}

TEST_F(ReaderOnX, AMissingResourceEndsWithStatusOneAndItsName) {
  fs::remove(dir.Path() / "data" / "s_exit.btm");
  StartReader({"/nointro"}, false);
  EXPECT_EQ(Finish(), 1);
  EXPECT_NE(Err().find("s_exit.btm"), std::string::npos) << Err();
}

// The magazine named on the command line, its folder away from the current one.
TEST_F(ReaderOnX, AMagazineFolderIsReadFromAnotherFolder) {
  folder = dir.Path() / "elsewhere";
  fs::create_directories(folder);
  ASSERT_NE(StartReader({"-i", dir.Path().string()}), 0u);
  ASSERT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('A'))) << Err();
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
  EXPECT_EQ(Out(), ExpectedExitScreen(dir));
}

// A magazine that is not there ends the run before anything opens: no
// display is needed for the one line that says so.
TEST(ReaderWithoutDisplay, AMagazineThatIsNotThereEndsWithStatusOneAndItsPath) {
  TempDir dir;
  ChildOptions o;
  o.argv = {VETRA_BINARY, "/no/such/magazine"};
  o.env = EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY"});
  o.folder = "/";
  o.err = dir.Path() / "stderr.txt";
  EXPECT_EQ(RunCommand(o, 20s), 1);
  EXPECT_EQ(ReadWholeFile(o.err), "vetra: /no/such/magazine: no such file or folder\n");
}

// The sample magazine, built from its sources as a user builds it.
TEST_F(ReaderOnX, TheSampleMagazineOpensAsOnTheHeadlessMachine) {
  folder = dir.Path() / "sample";
  ChildOptions build;
  build.argv = {VETRA_MAG_BINARY, "build", SAMPLE_MAGAZINE_SOURCES, folder.string()};
  build.env = EnvironmentWithout({});
  build.err = dir.Path() / "build.txt";
  ASSERT_EQ(RunCommand(build, 60s), 0) << ReadWholeFile(dir.Path() / "build.txt");
  ASSERT_TRUE(fs::exists(folder / "vetra2.dat"));
  HeadlessRun want = RunHeadless(folder, {"vetra", "/nointro"});
  ASSERT_EQ(want.frame.size(), size_t(kScreenWidth) * kScreenHeight);

  ASSERT_NE(StartReader({"/nointro"}), 0u);
  Screen seen;
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return s == want.frame; }, &seen))
      << "the window differs from the headless frame: " << Difference(seen, want.frame);
  EXPECT_TRUE(PollUntil([&] { return !AllZero(FileFrom(Audio(), 0)); }, 10s)) << "no music";
  ASSERT_TRUE(Key("Right"));
  EXPECT_TRUE(WaitForScreen([&](const Screen& s) { return s != want.frame; })) << "no page turn";

  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
  EXPECT_EQ(Out(), want.textScreen);
}

// vetra-mag run as a user runs it, in `cwd`; its status.
int RunMag(const fs::path& cwd, std::vector<std::string> args, const fs::path& log) {
  ChildOptions o;
  o.argv = {VETRA_MAG_BINARY};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = EnvironmentWithout({});
  o.folder = cwd;
  o.out = log;
  o.err = log;
  return RunCommand(o, 120s);
}

// From an empty folder to a magazine the real reader opens by path from
// another folder: two titles, two different packs.
TEST_F(ReaderOnX, ANewMagazineBuildsChecksAndOpensFromAnotherFolder) {
  const fs::path log = dir.Path() / "mag.txt";
  for (const char* title : {"Night Owl", "Paper Boat"}) {
    const std::string name = title[0] == 'N' ? "owl" : "boat";
    ASSERT_EQ(RunMag(dir.Path(), {"new", name, "--title", title}, log), 0) << ReadWholeFile(log);
    ASSERT_EQ(RunMag(dir.Path(), {"build", name, name + "/out"}, log), 0) << ReadWholeFile(log);
    ASSERT_EQ(RunMag(dir.Path(), {"check", name + "/out"}, log), 0) << ReadWholeFile(log);
  }
  EXPECT_NE(ReadWholeFile(dir.Path() / "owl/pictures/s_panel.png"),
            ReadWholeFile(dir.Path() / "boat/pictures/s_panel.png"));
  EXPECT_NE(ReadWholeFile(dir.Path() / "owl/out/vetra2.dat"), ReadWholeFile(dir.Path() / "boat/out/vetra2.dat"));

  HeadlessRun want = RunHeadless(dir.Path() / "owl/out", {"vetra", "/nointro"});
  ASSERT_EQ(want.frame.size(), size_t(kScreenWidth) * kScreenHeight);
  folder = dir.Path() / "elsewhere";
  fs::create_directories(folder);
  ASSERT_NE(StartReader({"/nointro", (dir.Path() / "owl/out").string()}), 0u);
  Screen seen;
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return s == want.frame; }, &seen))
      << "the window differs from the headless frame: " << Difference(seen, want.frame);
  ASSERT_TRUE(Key("Escape"));
  ASSERT_TRUE(Key("Escape"));
  EXPECT_EQ(Finish(), 0) << Err();
}

// With --watch the reader takes a pack built anew, and shows the change on
// the page it was on.
TEST_F(ReaderOnX, WithWatchTheReaderShowsTheRebuiltPackOnTheSamePage) {
  const fs::path log = dir.Path() / "mag.txt";
  const fs::path mag = dir.Path() / "watched";
  ASSERT_EQ(RunMag(dir.Path(), {"new", "watched", "--title", "Watched"}, log), 0) << ReadWholeFile(log);
  ASSERT_EQ(RunMag(dir.Path(), {"build", "watched", "watched/out"}, log), 0) << ReadWholeFile(log);
  HeadlessRun before = RunHeadless(mag / "out", {"vetra", "/nointro"});

  ASSERT_NE(StartReader({"/nointro", "--watch", (mag / "out").string()}), 0u);
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return s == before.frame; })) << Err();

  std::string contents = ReadWholeFile(mag / "pages/contents.md");
  contents += "\nA new line, written while the reader reads.\n";
  std::ofstream(mag / "pages/contents.md", std::ios::binary) << contents;
  ASSERT_EQ(RunMag(dir.Path(), {"build", "watched", "watched/out"}, log), 0) << ReadWholeFile(log);
  HeadlessRun after = RunHeadless(mag / "out", {"vetra", "/nointro"});
  ASSERT_NE(after.frame, before.frame);
  Screen seen;
  EXPECT_TRUE(WaitForScreen([&](const Screen& s) { return s == after.frame; }, &seen))
      << "the window differs from the rebuilt pack's frame: " << Difference(seen, after.frame);

  // On page 2 of 2, a change to that page shows on page 2: the number strip stays.
  auto strip = [](const Screen& s) {
    Screen part;
    for (int y = NUMBER_STRIP_AT.y; y < NUMBER_STRIP_AT.y + 13; ++y) {
      for (int x = NUMBER_STRIP_AT.x; x < kScreenWidth; ++x) part.push_back(s[size_t(y) * kScreenWidth + x]);
    }
    return part;
  };
  contents += "\n---\n\nThe second page.\n";
  std::ofstream(mag / "pages/contents.md", std::ios::binary) << contents;
  ASSERT_EQ(RunMag(dir.Path(), {"build", "watched", "watched/out"}, log), 0) << ReadWholeFile(log);
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return strip(s) != strip(after.frame); }, &seen)) << Err();
  const Screen onePage = seen;
  ASSERT_TRUE(Key("Right"));
  ASSERT_TRUE(WaitForScreen([&](const Screen& s) { return strip(s) != strip(onePage); }, &seen)) << Err();
  const Screen pageTwo = seen;
  contents += "\nMore words on the second page.\n";
  std::ofstream(mag / "pages/contents.md", std::ios::binary) << contents;
  ASSERT_EQ(RunMag(dir.Path(), {"build", "watched", "watched/out"}, log), 0) << ReadWholeFile(log);
  EXPECT_TRUE(WaitForScreen([&](const Screen& s) { return s != pageTwo; }, &seen)) << Err();
  EXPECT_EQ(strip(seen), strip(pageTwo)) << "no longer on page 2 of 2";
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
}

// With --watch, a pack that cannot be used is refused on every audio driver:
// garbage renamed over it leaves the window as it was, its title says why,
// one line on standard output says so, and the pages still turn (from the
// pack held in memory); the next good pack is taken on the same page.
class ReaderWatchOnAudioDriver : public ReaderOnX, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReaderWatchOnAudioDriver, ARefusedPackLeavesTheLastGoodPages) {
  const fs::path pack = dir.Path() / "vetra2.dat";
  WriteFileBytes(pack, FixturePack(dir.Path() / "data"));
  const std::vector<uint8_t> next = FixturePack(dir.Path() / "data", "help.tda");
  fs::remove_all(dir.Path() / "data");
  ASSERT_NE(StartReader({"/nointro", "--watch"}, true, GetParam()), 0u);
  Screen before;
  ASSERT_TRUE(WaitForScreen([](const Screen& s) {
    return s[size_t(kLetterY) * kScreenWidth + kLetterX] == FixtureLetterPixel('A');
  }, &before)) << Err();
  auto title = [&] {
    std::string name;
    x.Xdotool({"getwindowname", std::to_string(window)}, &name);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  };

  WriteFileBytes(pack, std::vector<uint8_t>(1000, 'Z'));
  const std::string refused = "new pack refused: it is no pack (its directory cannot be read)";
  EXPECT_TRUE(PollUntil([&] { return title() == "Vetra - Main menu - " + refused; }, 10s)) << title();
  EXPECT_EQ(Out(), "vetra: the new vetra2.dat is refused: it is no pack (its directory cannot be read); "
                   "the last good one stays\n");
  Screen seen;
  EXPECT_TRUE(WaitForScreen([&](const Screen& s) { return s == before; }, &seen)) << Difference(seen, before);
  ASSERT_TRUE(Key("Right"));
  EXPECT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('B'))) << Err();

  WriteFileBytes(pack, next);
  EXPECT_TRUE(WaitForPixel(kLetterX, kLetterY, FixtureLetterPixel('I'))) << Err();
  EXPECT_TRUE(PollUntil([&] { return title() == "Vetra - Help"; }, 10s)) << title();
  ASSERT_TRUE(x.AskToClose(window));
  EXPECT_EQ(Finish(), 0) << Err();
  EXPECT_EQ(Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReaderWatchOnAudioDriver, ::testing::Values("disk", "dummy", ""),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param != '\0' ? info.param : "none_named");
                         });

// vetra-mag watch: a source written gives a new pack; a source with an error
// is reported with its line, and the last good pack stays byte for byte.
TEST(MagWatch, RebuildsOnAChangeAndKeepsTheLastGoodPack) {
  TempDir dir;
  const fs::path log = dir.Path() / "mag.txt";
  ASSERT_EQ(RunMag(dir.Path(), {"new", "w", "--title", "Watch"}, log), 0) << ReadWholeFile(log);
  ChildOptions o;
  o.argv = {VETRA_MAG_BINARY, "watch", "w"};
  o.env = EnvironmentWithout({});
  o.folder = dir.Path();
  o.out = dir.Path() / "watch.txt";
  o.err = dir.Path() / "watch.txt";
  ChildProcess watch;
  std::string why;
  ASSERT_TRUE(watch.Start(o, why)) << why;
  const fs::path pack = dir.Path() / "w/out/vetra2.dat";
  auto said = [&](const std::string& text) { return ReadWholeFile(o.out).find(text) != std::string::npos; };
  ASSERT_TRUE(PollUntil([&] { return said("watch: watching"); }, 60s)) << ReadWholeFile(o.out);
  const std::string first = ReadWholeFile(pack);

  std::ofstream(dir.Path() / "w/pages/first.md", std::ios::app) << "\nOne more paragraph.\n";
  ASSERT_TRUE(PollUntil([&] { return ReadWholeFile(pack) != first; }, 30s)) << ReadWholeFile(o.out);
  const std::string second = ReadWholeFile(pack);

  std::ofstream(dir.Path() / "w/pages/first.md", std::ios::app) << "\n[away](http://example.org)\n";
  ASSERT_TRUE(PollUntil([&] { return said("the last good pack stays"); }, 30s)) << ReadWholeFile(o.out);
  EXPECT_TRUE(said("first.md:")) << ReadWholeFile(o.out);
  EXPECT_EQ(ReadWholeFile(pack), second);
  watch.Stop();
}

// vetra-mag watch when its folder goes: one line says so, and it is built
// again when it is back. SIGTERM during a build ends watch (status 0) with
// the pack whole, and the reader it opened with it.
TEST(MagWatch, SaysItsFolderIsGoneBuildsItWhenBackAndLeavesOnSigterm) {
  TempDir dir;
  const fs::path log = dir.Path() / "mag.txt";
  ASSERT_EQ(RunMag(dir.Path(), {"new", "w", "--title", "Watch"}, log), 0) << ReadWholeFile(log);
  // A stand-in for the reader, which tells its process number and waits.
  dir.Write("reader.sh", "#!/bin/sh\necho $$ > reader.pid\nexec sleep 1000\n");
  fs::permissions(dir.Path() / "reader.sh", fs::perms::owner_all);
  ChildOptions o;
  o.argv = {VETRA_MAG_BINARY, "watch", "w", "--open", "--reader", (dir.Path() / "reader.sh").string()};
  o.env = EnvironmentWithout({});
  o.folder = dir.Path();
  o.out = dir.Path() / "watch.txt";
  o.err = dir.Path() / "watch.txt";
  ChildProcess watch;
  std::string why;
  ASSERT_TRUE(watch.Start(o, why)) << why;
  auto said = [&](const std::string& text, size_t times = 1) {
    const std::string all = ReadWholeFile(o.out);
    size_t found = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    return found >= times;
  };
  ASSERT_TRUE(PollUntil([&] { return said("watch: watching"); }, 60s)) << ReadWholeFile(o.out);
  ASSERT_TRUE(PollUntil([&] { return fs::exists(dir.Path() / "reader.pid"); }, 10s));
  const pid_t reader = std::stoi(ReadWholeFile(dir.Path() / "reader.pid"));

  fs::rename(dir.Path() / "w", dir.Path() / "away");
  ASSERT_TRUE(PollUntil([&] { return said("watch: w is gone; it is built again when it is back"); }, 30s))
      << ReadWholeFile(o.out);
  fs::copy(dir.Path() / "away", dir.Path() / "coming", fs::copy_options::recursive);
  std::ofstream(dir.Path() / "coming/pages/first.md", std::ios::app) << "\nWritten while it was away.\n";
  fs::rename(dir.Path() / "coming", dir.Path() / "w");
  ASSERT_TRUE(PollUntil([&] { return said("watch: w is back"); }, 30s)) << ReadWholeFile(o.out);
  ASSERT_TRUE(PollUntil([&] { return said("watch: w/out is up to date", 2); }, 60s)) << ReadWholeFile(o.out);

  // A change starts a build; SIGTERM comes while it runs.
  std::ofstream(dir.Path() / "w/pages/first.md", std::ios::app) << "\nOne more paragraph.\n";
  ASSERT_TRUE(PollUntil([&] { return said("building w/manifest.txt", 3); }, 30s)) << ReadWholeFile(o.out);
  ASSERT_EQ(kill(watch.Pid(), SIGTERM), 0);
  ASSERT_TRUE(watch.Wait(30s)) << ReadWholeFile(o.out);
  EXPECT_EQ(watch.Status(), 0) << ReadWholeFile(o.out);
  EXPECT_EQ(kill(reader, 0), -1) << "the reader watch opened is still there";
  EXPECT_EQ(RunMag(dir.Path(), {"check", "w/out"}, log), 0) << ReadWholeFile(log);
}

}  // namespace
