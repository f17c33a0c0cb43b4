// The input is three placements of 9 bytes each (x and the stored row as
// 32-bit little-endian values, then the transparency byte), and the rest is
// the picture "pic.btm". A valid page file places the picture three times
// over a line of text; the page is loaded and turned to once more. Then the
// picture is shown on the screen as the covers show theirs, centred, and as
// a sprite at the first placement's position (cut to 16 bits, as screen
// positions are), and a frame is composed.
#include "fuzz_support.h"
#include "page/page.h"
#include "resource/resource.h"
#include "support/page_writer.h"
#include "video/video.h"

namespace {

constexpr size_t kPlacements = 3;
constexpr size_t kPlacementBytes = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  std::vector<FixturePicture> pictures;
  for (size_t i = 0; i < kPlacements; ++i) {
    size_t at = i * kPlacementBytes;
    pictures.push_back({"pic.btm", HeaderInt32(input, at), HeaderInt32(input, at + 4), HeaderByte(input, at + 8)});
  }
  const size_t header = kPlacements * kPlacementBytes;
  std::span<const uint8_t> picture = size > header ? input.subspan(header) : std::span<const uint8_t>();

  FuzzWorld& world = FuzzWorld::Get();
  PutFixtureFonts(world);
  static const std::vector<uint8_t> text = {'P', 'i', 'c', 't', 'u', 'r', 'e', 0x0D, 0x03, 'a', 'b'};
  world.Put("data/p.tda", BuildPageFile("Pictures", {{1, text, pictures}, {2, {'x'}, {pictures.back()}}}));
  world.Put("data/pic.btm", picture);

  world.Run([&] {
    CResource store;
    store.Open(nullptr);
    CPage view;
    view.LoadFonts(&store);
    view.LoadPage("p.tda", 1, 0);
    view.NextPage();
    view.Back();
  });

  // The display stays set for the process; each run leaves it empty.
  static CVideo video;
  world.Run([&] {
    if (video.Init() != 1) __builtin_trap();
    CResource store;
    store.Open(nullptr);
    uint8_t* bytes = store.Get("pic.btm");
    Image16 image = ImageFromBytes(bytes, store.Size("pic.btm"));
    const int flags = SPRITE_VISIBLE | (pictures[0].transparency != 0 ? SPRITE_TRANSPARENT : 0);
    int centred = video.AddSpriteCentred(&image, flags);
    Point at{int16_t(pictures[0].x), int16_t(pictures[0].y)};
    int placed = video.AddSprite(&image, at, 1, flags ^ SPRITE_TRANSPARENT);
    video.Update();
    video.RemoveSprite(placed);
    video.RemoveSprite(centred);
    video.Compose();
    store.Release("pic.btm");
  });
  return 0;
}
