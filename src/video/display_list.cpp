// The display list: entries ordered by layer, and every change that alters
// the screen recorded in the dirty list.
#include <algorithm>
#include <new>

#include "platform/dos.h"
#include "video/video.h"

// Linear search by handle; -1 for an unknown handle, and also before Init or after Close.
int CVideo::FindPlace(int handle) const {
  if (!initialised || sprites == nullptr) return -1;
  for (int i = 0; i < spriteCount; ++i) {
    if (sprites[i].handle == handle) return i;
  }
  return -1;
}

Sprite* CVideo::FindSprite(int handle) {
  int i = FindPlace(handle);
  return i >= 0 ? &sprites[i] : nullptr;
}

int CVideo::AddSprite(Image16* image, Point position, int layer, int flags) {
  if (!initialised) return 0;
  // The handle is taken before the list grows, so a failed growth still uses up a number; numbers
  // rise by one per call.
  int handle = nextHandle++;
  if (spriteCount == spriteCapacity) {
    int capacity = spriteCapacity + SPRITE_STEP;
    // Grows by SPRITE_STEP entries and copies the old ones across; on failure the whole video
    // layer is closed and 0 returned.
    std::unique_ptr<Sprite[]> bigger(new (std::nothrow) Sprite[capacity]);
    if (bigger == nullptr) {
      Close();
      WriteStdout(" \xFE Critical error: No memory.\n");
      return 0;
    }
    std::copy_n(sprites.get(), spriteCount, bigger.get());
    sprites = std::move(bigger);
    spriteCapacity = capacity;
  }
  // After every entry of the same or a lower layer.
  int p = spriteCount;
  // Insertion from the end keeps equal layers in adding order: with layers 0, 1, 1, 3 a new
  // layer-1 entry goes to index 3, before the 3.
  while (p > 0 && layer < sprites[p - 1].layer) {
    sprites[p] = sprites[p - 1];
    --p;
  }
  sprites[p] = {handle, flags, layer, position.x, position.y, image};
  ++spriteCount;
  if (flags & SPRITE_VISIBLE) dirty.Add(SpriteArea(sprites[p]));
  return handle;
}

int CVideo::AddSpriteCentred(Image16* image, int flags) {
  int w = image != nullptr ? image->width : 0;
  int h = image != nullptr ? image->height : 0;
  // Halved towards minus infinity: a 641-pixel image on 640 starts at -1.
  Point at{(modeInfo.pixelsPerLine - w) >> 1, (modeInfo.height - h) >> 1};
  return AddSprite(image, at, 0, flags);
}

void CVideo::RemoveSprite(int handle) {
  int i = FindPlace(handle);
  if (i < 0) return;
  // The area is marked before the entry is removed, while its position and image are still there.
  if (sprites[i].flags & SPRITE_VISIBLE) dirty.Add(SpriteArea(sprites[i]));
  std::copy(sprites.get() + i + 1, sprites.get() + spriteCount, sprites.get() + i);
  --spriteCount;
}

void CVideo::ShowSprite(int handle) {
  Sprite* e = FindSprite(handle);
  if (e == nullptr || (e->flags & SPRITE_VISIBLE)) return;
  dirty.Add(SpriteArea(*e));
  e->flags |= SPRITE_VISIBLE;
}

void CVideo::HideSprite(int handle) {
  Sprite* e = FindSprite(handle);
  if (e == nullptr || !(e->flags & SPRITE_VISIBLE)) return;
  dirty.Add(SpriteArea(*e));
  e->flags &= ~SPRITE_VISIBLE;
}

void CVideo::MarkMove(const Rect& a, const Rect& b) {
  Rect u{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
         std::max(a.bottom, b.bottom)};
  // Two separate rectangles when they cover less than their bounding box: 10x10 squares at x 0 and
  // x 100 sum to 200 pixels against 1,100, whereas ones at x 0 and x 5 give 200 against 150, so
  // the box is added.
  if (RectArea(a) + RectArea(b) < RectArea(u)) {
    dirty.Add(a);
    dirty.Add(b);
  } else {
    dirty.Add(u);
  }
}

int CVideo::Reorder(int place, int layer) {
  // Takes the entry out, closes the gap, then reinserts it after every entry whose layer is not
  // above `layer`; returns its new index.
  Sprite moved = sprites[place];
  std::copy(sprites.get() + place + 1, sprites.get() + spriteCount, sprites.get() + place);
  int p = spriteCount - 1;
  while (p > 0 && layer < sprites[p - 1].layer) {
    sprites[p] = sprites[p - 1];
    --p;
  }
  sprites[p] = moved;
  return p;
}

void CVideo::Change(int handle, const SpriteState& to) {
  int i = FindPlace(handle);
  if (i < 0) return;
  Sprite& e = sprites[i];
  Sprite next{handle, to.flags, to.layer, to.x, to.y, to.image};
  // A visible entry marks both its old and new areas, which also covers it being hidden or left
  // unchanged by the new state.
  if (e.flags & SPRITE_VISIBLE) {
    MarkMove(SpriteArea(e), SpriteArea(next));
  } else if (next.flags & SPRITE_VISIBLE) {
    // Made visible through its state: its new place must be drawn.
    dirty.Add(SpriteArea(next));
  }
  bool relayer = next.layer != e.layer;
  // Written before Reorder, which moves sprites[i] as it then stands, so the entry carries the new
  // state into its new place.
  e = next;
  if (relayer) Reorder(i, next.layer);
}

void CVideo::MoveSprite(int handle, Point position) {
  const Sprite* e = FindSprite(handle);
  if (e == nullptr) return;
  Change(handle, {e->flags, e->layer, position.x, position.y, e->image});
}

void CVideo::MoveSpriteBy(int handle, Point offset) {
  const Sprite* e = FindSprite(handle);
  if (e == nullptr) return;
  Change(handle, {e->flags, e->layer, e->x + offset.x, e->y + offset.y, e->image});
}

void CVideo::SetSpriteState(int handle, const SpriteState& state) { Change(handle, state); }

void CVideo::ChangeSpriteState(int handle, const SpriteState& state) {
  const Sprite* e = FindSprite(handle);
  if (e == nullptr) return;
  // The x and y of state are offsets from the current position; flags, layer and image replace the
  // old ones.
  Change(handle, {state.flags, state.layer, e->x + state.x, e->y + state.y, state.image});
}

SpriteState CVideo::GetSpriteState(int handle) {
  const Sprite* e = FindSprite(handle);
  // An unknown handle reads as the all-default state.
  if (e == nullptr) return {};
  return {e->flags, e->layer, e->x, e->y, e->image};
}

Point CVideo::GetSpritePosition(int handle) {
  const Sprite* e = FindSprite(handle);
  return e != nullptr ? Point{e->x, e->y} : Point{};
}

int CVideo::IsSpriteVisible(int handle) {
  const Sprite* e = FindSprite(handle);
  return e != nullptr && (e->flags & SPRITE_VISIBLE) ? 1 : 0;
}
