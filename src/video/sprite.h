// Display-list entries: an image placed on the screen, on a layer.
#pragma once

#include "video/image16.h"

// Sprite flags.
inline constexpr int SPRITE_VISIBLE = 1;      // the entry is drawn
inline constexpr int SPRITE_TRANSPARENT = 2;  // its pixels of value 0 are not drawn

// The five settable fields of an entry, read and written as one record.
struct SpriteState {
  int flags = 0;
  int layer = 0;  // drawing order, higher in front
  int x = 0;      // screen position of the image's top-left pixel
  int y = 0;
  Image16* image = nullptr;  // not owned

  friend bool operator==(const SpriteState&, const SpriteState&) = default;
};

// One entry of the display list.
struct Sprite {
  int handle = 0;  // 1 or more
  int flags = 0;
  int layer = 0;
  int x = 0;
  int y = 0;
  Image16* image = nullptr;  // not owned: the caller keeps it alive
};
