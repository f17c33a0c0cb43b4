#include "app/panel.h"

#include <string_view>

#include "app/music.h"
#include "app/pack_watch.h"
#include "format/code_page.h"
#include "format/utf8.h"
#include "input/mouse.h"
#include "page/page.h"
#include "platform/dos.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {

constexpr uint16_t kVgaInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr int kExitPromptFrames = 70;

constexpr const char* kPictureNames[PANEL_PICTURES] = {
    "s_panel.btm", "s_strz_n.btm", "s_strz_l.btm", "s_strz_r.btm", "s_help.btm",
    "s_msx.btm",   "s_menu.btm",   "s_back.btm",   "s_exit.btm",
};

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return left < x && x < right && top < y && y < bottom;
}

// The start of a vertical retrace: the status bit goes from clear to set.
void WaitForRetrace() {
  while (PortIn(kVgaInputStatus) & kVerticalRetrace) {
  }
  while (!(PortIn(kVgaInputStatus) & kVerticalRetrace)) {
  }
}

// A page title's bytes are in the code page of the magazine's fonts, which
// the pack does not name: CP437 (the PC's own) or Latin-1. A title whose
// bytes above 127 are all printable Latin-1 characters (160 to 255) is read
// as Latin-1; any byte from 128 to 159 has meaning only in CP437. A control
// character is shown as its byte, \xNN.
std::string TitleToUtf8(std::string_view title) {
  CodePage page = CodePage::LATIN1;
  for (unsigned char c : title) {
    if (c >= 0x80 && c < 0xA0) page = CodePage::CP437;
  }
  std::string out;
  for (unsigned char c : title) {
    const char32_t ch = CodePageCharacter(page, c);
    if (IsControlCharacter(ch)) AppendEscapedByte(out, c);
    else AppendUtf8(out, ch);
  }
  return out;
}

}  // namespace

int HitTest(const CPage& page, int32_t x, int32_t y) {
  for (const HotArea& a : hotAreas) {
    if (Inside(x, y, a.left, a.top, a.right, a.bottom)) return a.code;
  }
  for (int i = 0; i < PAGE_LINK_COUNT; ++i) {
    const PageLink& l = page.links[size_t(i)];
    if (Inside(x, y, l.left, l.top, l.right, l.bottom)) return i;
  }
  return HIT_NONE;
}

CPanel::CPanel(CResource& r, CVideo& v, CPage& p, CMouse& m)
    : resources(r), video(v), page(p), mouse(m) {}

void CPanel::SetUp() {
  for (int i = 0; i < PANEL_PICTURES; ++i) {
    uint8_t* bytes = resources.Get(kPictureNames[i]);
    pictures[i] = ImageFromBytes(bytes, resources.Size(kPictureNames[i]));
  }
  constexpr int hidden = 0;
  constexpr int keyed = SPRITE_VISIBLE | SPRITE_TRANSPARENT;
  panelSprite = video.AddSpriteCentred(&pictures[PICTURE_PANEL], SPRITE_VISIBLE);
  pointerSprite = video.AddSprite(&pictures[PICTURE_POINTER_BUTTON], {320, 240}, 10, keyed);
  auto at = [](PanelPlace place) { return Point{place.x, place.y}; };
  pageSprite = video.AddSprite(page.pageImage, at(READING_AREA_AT), 5, keyed);
  titleSprite = video.AddSprite(page.titleImage, at(TITLE_STRIP_AT), 5, keyed);
  numberSprite = video.AddSprite(page.numberImage, at(NUMBER_STRIP_AT), 5, keyed);
  highlightSprites[HIGHLIGHT_HELP] = video.AddSprite(&pictures[PICTURE_HELP], at(HELP_HIGHLIGHT_AT), 5, hidden);
  highlightSprites[HIGHLIGHT_MUSIC] = video.AddSprite(&pictures[PICTURE_MUSIC], at(MUSIC_HIGHLIGHT_AT), 5, hidden);
  highlightSprites[HIGHLIGHT_MENU] = video.AddSprite(&pictures[PICTURE_MENU], at(MENU_HIGHLIGHT_AT), 5, hidden);
  highlightSprites[HIGHLIGHT_BACK] = video.AddSprite(&pictures[PICTURE_BACK], at(BACK_HIGHLIGHT_AT), 5, hidden);
  exitSprite = video.AddSprite(&pictures[PICTURE_EXIT], at(EXIT_PROMPT_AT), 5, hidden);

  page.LoadPage("mainmenu.tda", 1, 0);
  Touch(pageSprite);
  windowTitleShown = false;
  ShowWindowTitle();
  highlight = HIGHLIGHT_NONE;
  exitRequested = 0;
  exitCountdown = 0;
}

void CPanel::Frame() {
  MousePoll(mouse);
  if (highlight != HIGHLIGHT_NONE) {
    video.HideSprite(highlightSprites[highlight]);
    highlight = HIGHLIGHT_NONE;
  }

  int hit = HitTest(page, mouse.x, mouse.y);
  SpriteState pointer = video.GetSpriteState(pointerSprite);
  if (hit != HIT_NONE) {
    pointer.image = &pictures[PICTURE_POINTER_BUTTON];
  } else {
    pointer.image = &pictures[mouse.x < 320 ? PICTURE_POINTER_LEFT : PICTURE_POINTER_RIGHT];
  }

  if (hit >= HIT_HELP && hit <= HIT_BACK) {
    static constexpr PanelHighlight kHover[] = {HIGHLIGHT_HELP, HIGHLIGHT_MUSIC, HIGHLIGHT_MENU,
                                                HIGHLIGHT_BACK};
    ShowHighlight(kHover[hit - HIT_HELP]);
  }

  if (mouse.leftClick) LeftClick(hit);
  if (mouse.rightClick) {
    page.Back();
    TouchPage();
    ShowBackHighlight();
  }
  if (KeyWaiting()) Key();
  ShowWindowTitle();

  if (exitCountdown > 0) {
    if (exitCountdown == 1) video.HideSprite(exitSprite);
    exitCountdown -= 1;
  }

  video.SetSpriteState(pointerSprite, pointer);
  video.MoveSprite(pointerSprite, {mouse.x, mouse.y});
  WaitForRetrace();
  video.Update();
  // A request to leave from outside (window closed, Ctrl+C) is a confirmed one.
  if (LeaveRequested()) exitRequested = 1;
}

void CPanel::LeftClick(int hit) {
  switch (hit) {
    case HIT_HELP:
      Open("help.tda");
      break;
    case HIT_MUSIC:
      Open("music.tda");
      break;
    case HIT_MENU:
      Open("mainmenu.tda");
      break;
    case HIT_BACK:
      page.Back();
      TouchPage();
      break;
    case HIT_EXIT:
      RequestLeave();
      break;
    case HIT_CORNER:
      Open("quorlin.tda");
      break;
    case HIT_NONE:
      if (mouse.x < 320) {
        page.PrevPage();
      } else {
        page.NextPage();
      }
      TouchTurnedPage();
      break;
    default: {
      const PageLink& link = page.links[size_t(hit)];
      if (link.page == 0) {
        SwitchMusic(link.name, resources);
      } else {
        page.LoadPage(link.name, link.page, 1);
        TouchPage();
      }
      break;
    }
  }
}

void CPanel::Key() {
  int key = ReadKey();
  if (key == 0) {
    const int scan = ReadKey();
    switch (scan) {
      case 59:  // F1 to F4: the four tunes; F5: silence
      case 60:
      case 61:
      case 62:
        SwitchMusic(MUSIC_TUNES[scan - 59], resources);
        break;
      case 63:
        SwitchMusic(MUSIC_SILENCE, resources);
        break;
      case 71:  // Home: the contents, as the menu button
        Open("mainmenu.tda");
        break;
      case 72:  // Up, Left, Page Up (the wheel turned up comes as Page Up)
      case 75:
      case 73:
        page.PrevPage();
        TouchTurnedPage();
        break;
      case 77:  // Right, Down, Page Down (the wheel turned down comes as Page Down)
      case 80:
      case 81:
        page.NextPage();
        TouchTurnedPage();
        break;
      default:
        break;
    }
  } else if (key == 8) {  // Backspace
    page.Back();
    TouchPage();
    ShowBackHighlight();
  } else if (key == 27) {  // Esc
    RequestLeave();
  } else if (key == ' ') {  // Space: next page
    page.NextPage();
    TouchTurnedPage();
  }
}

// A first request shows the prompt for 70 frames; a second within them leaves.
void CPanel::RequestLeave() {
  if (exitCountdown == 0) {
    video.ShowSprite(exitSprite);
    exitCountdown = kExitPromptFrames;
  } else {
    exitRequested = 1;
  }
}

void CPanel::Open(const char* name) {
  page.LoadPage(name, 1, 1);
  TouchPage();
}

void CPanel::ShowHighlight(PanelHighlight h) {
  video.ShowSprite(highlightSprites[h]);
  highlight = h;
}

// Going back flashes the back highlight for one frame. It takes the place of
// the hovered button's highlight, which is hidden first: `highlight` names one
// sprite only, and the next frame hides just that one.
void CPanel::ShowBackHighlight() {
  if (highlight != HIGHLIGHT_NONE && highlight != HIGHLIGHT_BACK) {
    video.HideSprite(highlightSprites[highlight]);
  }
  ShowHighlight(HIGHLIGHT_BACK);
}

// The window's title names the program and the page's title, and the
// notice after them; set again only when one of them changes.
void CPanel::ShowWindowTitle() {
  // Compared in place: a frame in which nothing happens allocates nothing.
  const char* title = page.GetTitle();
  const std::string_view now = title != nullptr ? title : "";
  if (windowTitleShown && now == windowTitle) return;
  windowTitle.assign(now);
  windowTitleShown = true;
  std::string shown = now.empty() ? "Vetra" : "Vetra - " + TitleToUtf8(now);
  if (!notice.empty()) shown += " - " + notice;
  SetWindowTitle(shown.c_str());
}

void CPanel::ShowNotice(const std::string& text) {
  if (text == notice) return;
  notice = text;
  windowTitleShown = false;
  ShowWindowTitle();
}

// Writing a sprite's own state back marks it for redrawing.
void CPanel::Touch(int handle) { video.SetSpriteState(handle, video.GetSpriteState(handle)); }

void CPanel::TouchPage() {
  Touch(pageSprite);
  Touch(titleSprite);
  Touch(numberSprite);
}

void CPanel::TouchTurnedPage() {
  Touch(pageSprite);
  Touch(numberSprite);
}

void CPanel::TakeDown() {
  const int handles[] = {panelSprite,
                         pointerSprite,
                         pageSprite,
                         titleSprite,
                         numberSprite,
                         highlightSprites[HIGHLIGHT_HELP],
                         highlightSprites[HIGHLIGHT_MUSIC],
                         highlightSprites[HIGHLIGHT_MENU],
                         highlightSprites[HIGHLIGHT_BACK],
                         exitSprite};
  for (int handle : handles) video.RemoveSprite(handle);
  while (KeyWaiting()) ReadKey();
}

void RunPanel(CResource& resources, CVideo& video, CPage& page, CMouse& mouse, CPackWatch* watch) {
  CPanel panel(resources, video, page, mouse);
  panel.SetUp();
  do {
    panel.Frame();
    if (watch == nullptr) continue;
    switch (watch->Poll(resources, page)) {
      case CPackWatch::TAKEN:
        panel.ShowNotice("");
        panel.ShowPageAgain();
        break;
      case CPackWatch::REFUSED:
        panel.ShowNotice("new pack refused: " + watch->Refusal());
        break;
      case CPackWatch::UNCHANGED:
        break;
    }
  } while (!panel.exitRequested);
  panel.TakeDown();
}
