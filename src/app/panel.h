// The panel: the viewer's one screen and its frame loop.
#pragma once

#include <string>

#include <cstdint>

#include "format/panel_layout.h"
#include "video/image16.h"

class CResource;
class CVideo;
class CPage;
class CMouse;

// What lies under (x, y): a hot area's code, else the index of the first
// link of `page` that holds the point, else HIT_NONE.
int HitTest(const CPage& page, int32_t x, int32_t y);

enum PanelPicture {
  PICTURE_PANEL,
  PICTURE_POINTER_BUTTON,
  PICTURE_POINTER_LEFT,
  PICTURE_POINTER_RIGHT,
  PICTURE_HELP,
  PICTURE_MUSIC,
  PICTURE_MENU,
  PICTURE_BACK,
  PICTURE_EXIT,
  PANEL_PICTURES
};

enum PanelHighlight { HIGHLIGHT_NONE, HIGHLIGHT_HELP, HIGHLIGHT_MUSIC, HIGHLIGHT_MENU, HIGHLIGHT_BACK };

// The panel's pictures, sprites and loop state; one pass of Frame is one
// displayed frame.
class CPackWatch;

class CPanel {
 public:
  CPanel(CResource& resources, CVideo& video, CPage& page, CMouse& mouse);

  // Gets the nine pictures, adds the ten sprites, shows page 1 of the main menu.
  void SetUp();
  // One frame: poll, hit-test, act, wait for the retrace, compose.
  void Frame();
  // Removes the sprites and discards waiting keys.
  void TakeDown();
  // Shows the page again after the page view has drawn it anew.
  void ShowPageAgain() { TouchPage(); }
  // A notice shown after the page's title in the window's title until
  // another is given ("" for none).
  void ShowNotice(const std::string& text);

  Image16 pictures[PANEL_PICTURES];
  int panelSprite = 0;
  int pointerSprite = 0;
  int pageSprite = 0;
  int titleSprite = 0;
  int numberSprite = 0;
  int highlightSprites[5] = {};  // by PanelHighlight; [HIGHLIGHT_NONE] unused
  int exitSprite = 0;
  PanelHighlight highlight = HIGHLIGHT_NONE;
  int exitCountdown = 0;
  int exitRequested = 0;

 private:
  void LeftClick(int hit);
  void Key();
  void RequestLeave();
  void Open(const char* name);
  void ShowHighlight(PanelHighlight h);
  void ShowBackHighlight();
  void Touch(int handle);
  void TouchPage();
  void TouchTurnedPage();
  void ShowWindowTitle();

  CResource& resources;
  CVideo& video;
  CPage& page;
  CMouse& mouse;
  std::string windowTitle;  // the page title the window's title was last set from
  bool windowTitleShown = false;
  std::string notice;
};

// Sets the panel up, runs its frames until the user has confirmed leaving,
// and takes it down again. With `watch`, the pack is read again when it
// changes (the reader's --watch).
void RunPanel(CResource& resources, CVideo& video, CPage& page, CMouse& mouse, CPackWatch* watch = nullptr);
