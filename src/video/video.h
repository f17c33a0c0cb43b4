// CVideo: the screen for the whole run. It sets the 640 x 480 hi-colour mode,
// keeps an off-screen buffer laid out like the frame buffer, holds the display
// list of sprites on layers, records what changed as dirty rectangles, and
// composes and presents each frame.
#pragma once

#include <cstdint>
#include <memory>

#include "video/dirty_list.h"
#include "video/image16.h"
#include "video/rect.h"
#include "video/sprite.h"
#include "video/vesa.h"

class CVideo {
 public:
  static constexpr int SCREEN_MODE = 0x111;  // 640 x 480, 5:6:5
  static constexpr int SPRITE_STEP = 32;     // the display list grows this many entries at a time

  CVideo() = default;
  ~CVideo() { Close(); }
  CVideo(const CVideo&) = delete;
  CVideo& operator=(const CVideo&) = delete;

  // Sets the mode and allocates the buffer and the display list; 1 when the
  // display is ready (also when it already was), 0 after a failure whose
  // message is printed.
  int Init();
  // Frees the buffer and the list and puts the start-up mode back. Safe at
  // any time, more than once.
  void Close();
  // The off-screen buffer: modeInfo.height rows, modeInfo.pixelsPerLine apart.
  uint16_t* GetScreen() { return screen.get(); }

  // The display list. Every operation that takes a handle does nothing when
  // no entry has it; all do nothing while the object is not initialised.
  int AddSprite(Image16* image, Point position, int layer, int flags);
  int AddSpriteCentred(Image16* image, int flags);
  void RemoveSprite(int handle);
  void MoveSprite(int handle, Point position);
  void MoveSpriteBy(int handle, Point offset);
  void ShowSprite(int handle);
  void HideSprite(int handle);
  // Replaces flags, layer, position and image. A new layer moves the entry to
  // its place in the layer order, in front of the entries already there.
  void SetSpriteState(int handle, const SpriteState& state);
  // As SetSpriteState, with the state's x and y added to the position.
  void ChangeSpriteState(int handle, const SpriteState& state);
  SpriteState GetSpriteState(int handle);
  Point GetSpritePosition(int handle);
  int IsSpriteVisible(int handle);
  Sprite* FindSprite(int handle);

  // The frame step: redraws the dirty areas of the buffer from the display
  // list, copies those areas to the frame buffer and empties the dirty list.
  void Update();
  // The drawing half of Update alone: the dirty areas of the buffer are
  // redrawn; nothing is presented and the dirty list stays.
  void Compose();

  uint32_t initialised = 0;
  ModeInfo modeInfo;
  std::unique_ptr<uint16_t[]> screen;
  int nextHandle = 1;
  std::unique_ptr<Sprite[]> sprites;
  int spriteCount = 0;
  int spriteCapacity = 0;
  CDirtyList dirty;

 private:
  int FindPlace(int handle) const;
  // Marks an entry's old area a and new area b: one rectangle around both
  // when that costs no more than the two, else each on its own.
  void MarkMove(const Rect& a, const Rect& b);
  // The common path of the moves and the state changes.
  void Change(int handle, const SpriteState& to);
  // Takes the entry at `place` out and puts it back where `layer` belongs.
  int Reorder(int place, int layer);
  // Redraws one dirty rectangle of the buffer from the display list.
  void ComposeRect(const Rect& r);
};

// The area of an entry: its image's size at its position. Inline: the
// display list and the composition ask for it on every frame.
inline Rect SpriteArea(const Sprite& e) {
  int w = e.image != nullptr ? e.image->width : 0;
  int h = e.image != nullptr ? e.image->height : 0;
  return {e.x, e.y, e.x + w - 1, e.y + h - 1};
}
