// The panel's layout: where on the 640 x 480 screen the reader's panel has
// its hot areas, the reading area in which pages are shown, the title and
// page-number strips and the pictures it lays over the panel. The reader's
// panel loop, the tools that draw the panel's pictures and the tools that
// show and check pages all take these places from here.
#pragma once

#include <cstdint>

inline constexpr int PANEL_WIDTH = 640;
inline constexpr int PANEL_HEIGHT = 480;

// A clickable area of the panel: the pointer is on it when it lies strictly
// inside (left < x < right, top < y < bottom).
struct HotArea {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t code;
};

// Hit-test results: a hot area's code, 240 plus its row; HIT_NONE for none.
inline constexpr int HIT_HELP = 240;
inline constexpr int HIT_MUSIC = 241;
inline constexpr int HIT_MENU = 242;
inline constexpr int HIT_BACK = 243;
inline constexpr int HIT_EXIT = 244;
inline constexpr int HIT_CORNER = 245;
inline constexpr int HIT_NONE = 255;

// Tested in this order; the first that holds the pointer wins. Back and exit
// share column 503, which therefore belongs to neither.
inline constexpr int HOT_AREA_COUNT = 6;
inline constexpr HotArea hotAreas[HOT_AREA_COUNT] = {
    {120, 18, 183, 40, HIT_HELP},  {21, 11, 92, 37, HIT_MUSIC},  {315, 15, 401, 40, HIT_MENU},
    {417, 6, 503, 39, HIT_BACK},   {503, 2, 600, 39, HIT_EXIT},  {601, 0, 639, 13, HIT_CORNER},
};

// The hot area of a code from HIT_HELP to HIT_CORNER.
constexpr const HotArea& HotAreaOf(int code) { return hotAreas[code - HIT_HELP]; }

// A top-left corner on the screen.
struct PanelPlace {
  int32_t x;
  int32_t y;
};

// The reading area: the page image's place and size; its rows are 75 to 394.
inline constexpr PanelPlace READING_AREA_AT = {0, 75};
inline constexpr int READING_AREA_WIDTH = 640;
inline constexpr int READING_AREA_HEIGHT = 320;
inline constexpr int READING_AREA_TOP = READING_AREA_AT.y;
inline constexpr int READING_AREA_BOTTOM = READING_AREA_TOP + READING_AREA_HEIGHT - 1;

// The strips above the reading area.
inline constexpr PanelPlace TITLE_STRIP_AT = {40, 44};
inline constexpr PanelPlace NUMBER_STRIP_AT = {590, 44};

// The button highlights and the exit prompt, laid over the panel.
inline constexpr PanelPlace HELP_HIGHLIGHT_AT = {127, 25};
inline constexpr PanelPlace MUSIC_HIGHLIGHT_AT = {35, 21};
inline constexpr PanelPlace MENU_HIGHLIGHT_AT = {326, 26};
inline constexpr PanelPlace BACK_HIGHLIGHT_AT = {435, 15};
inline constexpr PanelPlace EXIT_PROMPT_AT = {542, 28};
