// The panel: the viewer's one screen and its frame loop.
#pragma once

#include <cstdint>

class CResource;
class CVideo;
class CPage;
struct CMouse;

// A clickable area of the panel: strictly inside (left, top, right, bottom).
struct HotArea {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t code;
};

inline constexpr int HOT_AREA_COUNT = 6;
inline constexpr int HIT_HELP = 240;
inline constexpr int HIT_MUSIC = 241;
inline constexpr int HIT_MENU = 242;
inline constexpr int HIT_BACK = 243;
inline constexpr int HIT_EXIT = 244;
inline constexpr int HIT_CORNER = 245;
inline constexpr int HIT_NONE = 255;

extern const HotArea hotAreas[HOT_AREA_COUNT];

// What lies under (x, y): a hot area's code, else the index of the first
// link of `page` that holds the point, else HIT_NONE.
int HitTest(const CPage& page, int32_t x, int32_t y);

// Sets the panel up, runs its frames until the user has confirmed leaving,
// and takes it down again.
void RunPanel(CResource& resources, CVideo& video, CPage& page, CMouse& mouse);
