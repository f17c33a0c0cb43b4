// The panel, frame by frame: hit tests, pointer shapes, highlights, clicks,
// keys and the exit prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/panel.h"
#include "reader_rig.h"
#include "support/page_writer.h"

namespace {

struct PanelRig : ReaderRig {
  CPanel panel{resources, video, page, mouse};
  PanelRig() { panel.SetUp(); }

  void MoveTo(int x, int y) { Host().MoveTo(x, y); }
  // A click, and the frame after it in which the button is seen up again.
  void Click(int x, int y, int button = 0) {
    Host().MoveTo(x, y);
    Host().Tap(button);
    panel.Frame();
    panel.Frame();
  }
  void Key(uint8_t ascii, uint8_t scan = 0) { m->PushKey(ascii, scan); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) panel.Frame();
  }
  std::string Title() const { return page.GetTitle() ? page.GetTitle() : ""; }
  uint16_t ScreenPixel(int x, int y) { return Host().CurrentFrame().Pixel16(x, y); }
  bool Visible(int handle) { return video.IsSpriteVisible(handle) == 1; }
};

TEST(Panel, HitTestTakesHotAreasFirstThenTheFirstLinkStrictlyInside) {
  PanelRig r;
  struct Case {
    int x, y, hit;
  } cases[] = {
      {503, 20, HIT_NONE},    // the column between back and exit belongs to neither
      {504, 20, HIT_EXIT},    {502, 20, HIT_BACK},  {150, 30, HIT_HELP},  // help over link 3
      {50, 20, HIT_MUSIC},    {350, 30, HIT_MENU},  {610, 5, HIT_CORNER},
      {160, 115, 0},          // links 0 and 1 overlap: the lower index wins
      {220, 125, 1},          {350, 210, 2},
      {100, 110, HIT_NONE},   // on link 0's left edge: not inside
      {150, 100, HIT_NONE},   // on its top edge
      {101, 101, 0},          {199, 119, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTest(r.page, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(Panel, ThePointerShowsWhatAClickWouldDoAndHighlightsFollowTheHover) {
  PanelRig r;
  struct Case {
    int x, y;
    PanelPicture pointer;
    PanelHighlight highlight;
  } cases[] = {
      {100, 300, PICTURE_POINTER_LEFT, HIGHLIGHT_NONE},
      {319, 300, PICTURE_POINTER_LEFT, HIGHLIGHT_NONE},
      {320, 300, PICTURE_POINTER_RIGHT, HIGHLIGHT_NONE},
      {160, 115, PICTURE_POINTER_BUTTON, HIGHLIGHT_NONE},  // a link
      {150, 30, PICTURE_POINTER_BUTTON, HIGHLIGHT_HELP},
      {50, 20, PICTURE_POINTER_BUTTON, HIGHLIGHT_MUSIC},
      {350, 30, PICTURE_POINTER_BUTTON, HIGHLIGHT_MENU},
      {450, 20, PICTURE_POINTER_BUTTON, HIGHLIGHT_BACK},
      {550, 20, PICTURE_POINTER_BUTTON, HIGHLIGHT_NONE},  // exit has no highlight
      {610, 5, PICTURE_POINTER_BUTTON, HIGHLIGHT_NONE},
  };
  for (const Case& c : cases) {
    r.MoveTo(c.x, c.y);
    r.Frames(1);
    EXPECT_EQ(r.video.GetSpriteState(r.panel.pointerSprite).image, &r.panel.pictures[c.pointer]);
    EXPECT_EQ(r.video.GetSpritePosition(r.panel.pointerSprite).x, c.x);
    for (int h = HIGHLIGHT_HELP; h <= HIGHLIGHT_BACK; ++h) {
      EXPECT_EQ(r.Visible(r.panel.highlightSprites[h]), h == c.highlight) << c.x << "," << c.y;
    }
  }
  // The frame shows it: the pointer's inside at the mouse position, the
  // help highlight at its place while the pointer is on the help button.
  r.MoveTo(150, 30);
  r.Frames(1);
  EXPECT_EQ(r.ScreenPixel(151, 31), FIXTURE_POINTER_BUTTON);
  EXPECT_EQ(r.ScreenPixel(127, 25), FIXTURE_HELP);
  r.MoveTo(300, 300);
  r.Frames(1);
  EXPECT_EQ(r.ScreenPixel(127, 25), FIXTURE_PANEL);
}

TEST(Panel, EveryClickDoesItsAction) {
  PanelRig r;
  r.Click(150, 30);  // help
  EXPECT_EQ(r.Title(), "Help");
  r.Click(50, 20);  // music
  EXPECT_EQ(r.Title(), "Music");
  r.Click(610, 5);  // the hot corner
  EXPECT_EQ(r.Title(), "Editors");
  r.Click(350, 30);  // menu
  EXPECT_EQ(r.Title(), "Main menu");
  EXPECT_EQ(r.page.GetPage(), 1);

  r.Click(350, 210);  // a music link changes nothing else
  EXPECT_STREQ(currentMusic, "music2.xm");
  EXPECT_EQ(r.Title(), "Main menu");

  r.Click(160, 115);  // link 0: help.tda page 2
  EXPECT_EQ(r.Title(), "Help");
  EXPECT_EQ(r.page.GetPage(), 2);
  EXPECT_EQ(r.ScreenPixel(8, 80), FixtureLetterPixel('I'));

  r.Click(100, 300);  // nothing there, left half: previous page
  EXPECT_EQ(r.page.GetPage(), 1);
  r.Click(100, 300);  // already on page 1
  EXPECT_EQ(r.page.GetPage(), 1);
  r.Click(400, 300);  // right half: next page
  EXPECT_EQ(r.page.GetPage(), 2);
  EXPECT_EQ(r.ScreenPixel(8, 80), FixtureLetterPixel('I'));

  // Back four times: the main menu, the corner's page, music, help; the
  // back button and the right button both go back.
  r.Click(450, 20);
  EXPECT_EQ(r.Title(), "Main menu");
  r.Click(300, 300, 1);
  EXPECT_EQ(r.Title(), "Editors");
  r.Click(450, 20);
  EXPECT_EQ(r.Title(), "Music");
  r.Click(10, 10, 1);
  EXPECT_EQ(r.Title(), "Help");
}

TEST(Panel, TheRightButtonAndBackspaceFlashTheBackHighlightForOneFrame) {
  PanelRig r;
  r.Click(150, 30);
  r.MoveTo(300, 300);
  r.Host().Tap(1);
  r.Frames(1);
  EXPECT_EQ(r.Title(), "Main menu");
  EXPECT_TRUE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_BACK]));
  EXPECT_EQ(r.ScreenPixel(435, 15), FIXTURE_BACK);
  r.Frames(1);
  EXPECT_FALSE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_BACK]));
  EXPECT_EQ(r.ScreenPixel(435, 15), FIXTURE_PANEL);

  r.Click(50, 20);
  r.MoveTo(300, 300);
  r.Key(8);
  r.Frames(1);
  EXPECT_EQ(r.Title(), "Main menu");
  EXPECT_TRUE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_BACK]));
  r.Frames(1);
  EXPECT_FALSE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_BACK]));
}

// Going back while the pointer is on a button: the back highlight takes the
// hovered one's place, and once the pointer has left, neither stays lit.
TEST(Panel, GoingBackOverAButtonLeavesNoHighlightBehind) {
  for (bool byKey : {false, true}) {
    PanelRig r;
    r.Click(50, 20);  // music
    r.MoveTo(150, 30);  // over help
    r.Frames(1);
    ASSERT_TRUE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_HELP]));
    if (byKey) {
      r.Key(8);
    } else {
      r.Host().Tap(1);
    }
    r.Frames(1);
    EXPECT_TRUE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_BACK])) << byKey;
    EXPECT_FALSE(r.Visible(r.panel.highlightSprites[HIGHLIGHT_HELP])) << byKey;
    r.MoveTo(300, 300);
    r.Frames(1);
    for (int h = HIGHLIGHT_HELP; h <= HIGHLIGHT_BACK; ++h) {
      EXPECT_FALSE(r.Visible(r.panel.highlightSprites[h])) << byKey << " highlight " << h;
    }
    EXPECT_EQ(r.ScreenPixel(127, 25), FIXTURE_PANEL) << byKey;
  }
}

TEST(Panel, KeysAreTakenOnePerFrameInTheOrderPressed) {
  PanelRig r;
  r.MoveTo(300, 300);
  r.Key(0, 60);  // F2
  r.Key(0, 77);  // Right
  r.Key(0, 80);  // Down
  r.Key(0, 80);  // Down on the last page
  r.Key(0, 72);  // Up
  r.Key(0, 63);  // F5
  r.Frames(1);
  EXPECT_STREQ(currentMusic, "music2.xm");
  EXPECT_EQ(r.page.GetPage(), 1);
  r.Frames(1);
  EXPECT_EQ(r.page.GetPage(), 2);
  r.Frames(1);
  EXPECT_EQ(r.page.GetPage(), 3);
  r.Frames(1);
  EXPECT_EQ(r.page.GetPage(), 3);
  r.Frames(1);
  EXPECT_EQ(r.page.GetPage(), 2);
  EXPECT_STREQ(currentMusic, "music2.xm");
  r.Frames(1);
  EXPECT_STREQ(currentMusic, "silence");
  for (uint8_t scan : {59, 61, 62}) {
    r.Key(0, scan);
    r.Frames(1);
    EXPECT_EQ(std::string(currentMusic), "music" + std::to_string(scan - 58) + ".xm");
  }
  r.Key(0, 75);  // Left
  r.Key('a');    // ignored
  r.Key(0, 68);  // F10: ignored
  r.Frames(3);
  EXPECT_EQ(r.page.GetPage(), 1);
  EXPECT_EQ(r.panel.exitCountdown, 0);
}

// Page Down, Space and the wheel turned down turn to the next page; Page Up
// and the wheel turned up to the previous one; Home opens the contents. The
// window's title follows the page's.
TEST(Panel, PagingKeysTheWheelAndHomeTurnPagesAndOpenTheContents) {
  PanelRig r;
  r.MoveTo(300, 300);
  r.Frames(1);
  ASSERT_EQ(r.page.GetPage(), 1);  // the main menu, 3 pages
  struct Case {
    const char* what;
    std::function<void(PanelRig&)> act;
    int page;
    const char* title;
  } cases[] = {
      {"Page Down", [](PanelRig& p) { p.Key(0, 81); }, 2, "Main menu"},
      {"Space", [](PanelRig& p) { p.Key(' '); }, 3, "Main menu"},
      {"Page Up", [](PanelRig& p) { p.Key(0, 73); }, 2, "Main menu"},
      {"wheel up", [](PanelRig& p) { p.Host().Wheel(1); }, 1, "Main menu"},
      {"wheel down two notches", [](PanelRig& p) { p.Host().Wheel(-2); }, 3, "Main menu"},
      {"the help button", [](PanelRig& p) { p.Click(150, 30); }, 1, "Help"},
      {"Home", [](PanelRig& p) { p.Key(0, 71); }, 1, "Main menu"},
  };
  for (const Case& c : cases) {
    c.act(r);
    r.Frames(3);
    EXPECT_EQ(r.page.GetPage(), c.page) << c.what;
    EXPECT_EQ(r.Title(), c.title) << c.what;
    EXPECT_EQ(r.Host().title, std::string("Vetra - ") + c.title) << c.what;  // the window's
  }
  // Home went to the contents as the menu button does: back returns to help.
  r.Key(8);
  r.Frames(1);
  EXPECT_EQ(r.Title(), "Help");
  EXPECT_EQ(r.panel.exitCountdown, 0);
}

// The window's title reads a page title's bytes in the code page they are
// guessed to be in, and shows a control character as its byte, \xNN, so
// that the title stays one line.
TEST(Panel, TheWindowsTitleShowsControlCharactersOfAPageTitleEscaped) {
  PanelRig r;
  struct Case {
    std::string title;  // the page file's bytes
    const char* shown;  // after "Vetra - "
  } cases[] = {
      {"Main\nmenu", "Main\\x0Amenu"},
      {"Tab\tand\rreturn", "Tab\\x09and\\x0Dreturn"},
      {"Rub\x7Fout \x1B[2J", "Rub\\x7Fout \\x1B[2J"},
      {"Caf\xE9", "Caf\u00e9"},                  // Latin-1
      {"Caf\x82 \x0A", "Caf\u00e9 \u25d9"},     // CP437: its 0A is a sign
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string name = "t" + std::to_string(++n) + ".tda";
    r.dir.Write(std::filesystem::path("data") / name, BuildPageFile(c.title, {FixturePage(1)}));
    r.page.LoadPage(name.c_str(), 1, 0);
    r.Frames(1);
    EXPECT_EQ(r.Host().title, std::string("Vetra - ") + c.shown);
  }
}

TEST(Panel, TheExitPromptAsksForASecondRequestWithin69Frames) {
  PanelRig r;
  r.MoveTo(300, 300);
  r.Key(27);
  r.Frames(1);
  EXPECT_EQ(r.panel.exitCountdown, 69);
  EXPECT_TRUE(r.Visible(r.panel.exitSprite));
  EXPECT_EQ(r.ScreenPixel(542, 28), FIXTURE_EXIT);
  r.Frames(68);
  EXPECT_TRUE(r.Visible(r.panel.exitSprite));
  r.Frames(1);  // the 70th frame hides it
  EXPECT_FALSE(r.Visible(r.panel.exitSprite));
  EXPECT_EQ(r.ScreenPixel(542, 28), FIXTURE_PANEL);
  EXPECT_EQ(r.panel.exitCountdown, 0);

  // After the hide a request counts as a first one again.
  r.Key(27);
  r.Frames(1);
  EXPECT_EQ(r.panel.exitRequested, 0);
  r.Frames(67);
  r.Key(27);  // in the prompt's last frame
  r.Frames(1);
  EXPECT_EQ(r.panel.exitRequested, 1);
}

// The retrace of port 0x3DA is a steady virtual 60 Hz whatever the monitor's
// refresh: the prompt's 69 frames last 1.15 s of the virtual clock.
TEST(Panel, TheExitPromptLasts69VirtualFramesWhateverTheMonitor) {
  for (uint64_t hertz : {60u, 144u, 30u}) {
    SCOPED_TRACE(hertz);
    PanelRig r;
    r.Host().refreshPeriodUs = 1000000 / hertz;
    r.MoveTo(300, 300);
    r.Key(27);
    r.Frames(1);
    uint64_t shown = r.Host().now;
    r.Frames(68);
    EXPECT_TRUE(r.Visible(r.panel.exitSprite));
    r.Frames(1);
    EXPECT_FALSE(r.Visible(r.panel.exitSprite));
    EXPECT_EQ(r.Host().now - shown, 1150000u);
  }
}

// A host may let a picture that stands still sleep through several frames in
// one wait. The frames slept through are all counted, so a prompt that times
// out by the frame count keeps its 69 frames and is at most REST_FRAMES - 1
// frames late on the clock; input ends such a sleep at once.
TEST(Panel, AtRestTheHostSleepsThroughFramesAndLosesNoFrameAndNoInput) {
  constexpr uint64_t FRAME_US = (1000000 + Machine::RETRACE_HZ - 1) / Machine::RETRACE_HZ;
  PanelRig r;
  HeadlessHost& h = r.Host();
  h.wakesOnInput = true;
  r.MoveTo(300, 300);
  r.Frames(10);
  const uint64_t retraces = h.retraces;
  const uint64_t wakes = h.wakes;
  const uint64_t start = h.now;
  r.Frames(120);
  EXPECT_EQ(h.retraces - retraces, 120u);
  EXPECT_LE(h.wakes - wakes, 120u / Machine::REST_FRAMES + 2);
  EXPECT_GE(h.now - start, 119 * FRAME_US);
  EXPECT_LE(h.now - start, (120 + Machine::REST_FRAMES) * FRAME_US);

  r.Key(27);
  r.Frames(1);
  const uint64_t shown = h.now;
  r.Frames(68);
  EXPECT_TRUE(r.Visible(r.panel.exitSprite));
  r.Frames(1);
  EXPECT_FALSE(r.Visible(r.panel.exitSprite));
  EXPECT_GE(h.now - shown, 1150000u);
  EXPECT_LE(h.now - shown, 1150000u + (Machine::REST_FRAMES - 1) * FRAME_US);

  // The pointer moves in the middle of a rest: it is shown by the first
  // retrace after it moved.
  r.Frames(20);
  const uint64_t moved = h.now + 2 * FRAME_US + 100;
  h.At(moved, [](Machine&, HeadlessHost& host) { host.MoveTo(340, 310); });
  const uint64_t pixels = h.changedPixels;
  for (int i = 0; i < 20 && h.changedPixels == pixels; ++i) r.Frames(1);
  ASSERT_NE(h.changedPixels, pixels);
  EXPECT_GE(h.now, moved);
  EXPECT_LE(h.now, moved + FRAME_US);
}

// At rest the pointer's area is still marked and composed every frame, but
// no pixel changes, so nothing reaches the frame buffer's changes or the
// window; a moving pointer sends its two small areas alone.
TEST(Panel, AtRestNoAreaReachesTheWindowAndAMovingPointerSendsItsOwn) {
  PanelRig r;
  r.MoveTo(300, 300);
  r.Frames(3);
  HeadlessHost::Frame before = r.Host().CurrentFrame();
  uint64_t pixels = r.Host().changedPixels;
  r.Frames(10);
  EXPECT_EQ(r.Host().changedPixels, pixels);
  EXPECT_TRUE(r.Host().changes.empty());
  EXPECT_TRUE(r.Host().CurrentFrame().bytes == before.bytes);

  // A frame's changes are shown at the next retrace.
  r.MoveTo(340, 310);
  r.Frames(2);
  ASSERT_FALSE(r.Host().changes.empty());
  for (const DisplayRect& c : r.Host().changes) {
    EXPECT_GE(c.x, 300);
    EXPECT_GE(c.y, 300);
  }
  const Image16* pointer = r.video.GetSpriteState(r.panel.pointerSprite).image;
  EXPECT_LE(r.Host().changedPixels - pixels, 2u * pointer->width * pointer->height);
}

TEST(Panel, TheExitButtonAndEscCountAsTheSameRequest) {
  for (bool buttonFirst : {true, false}) {
    PanelRig r;
    if (buttonFirst) {
      r.Click(550, 20);
      r.Key(27);
      r.Frames(1);
    } else {
      r.Key(27);
      r.Frames(1);
      r.Click(550, 20);
    }
    EXPECT_EQ(r.panel.exitRequested, 1);
  }
}

}  // namespace
