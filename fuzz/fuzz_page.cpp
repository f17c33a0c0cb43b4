// The input is a 4-byte header and up to five files, separated by the cut
// marker: the page file "a.tda", a second page file "b.tda", and, when
// given and not empty, the picture "pic.btm" and font 1's "font1.tdf" and
// "font1.tds" in place of the small valid ones.
//   byte 0  the page of a.tda shown first (signed)
//   byte 1  the page of b.tda shown next, when b.tda is given (signed)
//   bytes 2, 3  eight steps of two bits each, low bits first: next page,
//           previous page, back, follow the page's next link
// A link to a file that does not exist ends the run as it ends the program.
#include "fuzz_support.h"
#include "page/page.h"
#include "resource/resource.h"

namespace {

void Step(CPage& view, int step, size_t& nextLink) {
  switch (step) {
    case 0: view.NextPage(); break;
    case 1: view.PrevPage(); break;
    case 2: view.Back(); break;
    default:
      // The panel follows links to pages; a music link (page 0) plays a tune.
      for (size_t tried = 0; tried < view.links.size(); ++tried) {
        const PageLink& link = view.links[nextLink++ % view.links.size()];
        if (link.left != 0 && link.page != 0) {
          view.LoadPage(link.name, link.page, 1);
          break;
        }
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  if (size < 4) return 0;
  std::vector<std::span<const uint8_t>> parts = SplitInput(input.subspan(4));
  auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::span<const uint8_t>(); };

  FuzzWorld& world = FuzzWorld::Get();
  PutFixtureFonts(world);
  static const std::vector<uint8_t> picture = FixturePictureBytes();
  static const std::vector<uint8_t> glyphs = FixtureGlyphs(1);
  static const std::vector<uint8_t> widths = FixtureWidths(1);
  world.Put("data/a.tda", part(0));
  world.Put("data/b.tda", part(1));
  // An empty file is a missing one to the store: those stay the valid ones.
  auto either = [](std::span<const uint8_t> given, const std::vector<uint8_t>& valid) {
    return given.empty() ? std::span<const uint8_t>(valid) : given;
  };
  world.Put("data/pic.btm", either(part(2), picture));
  world.Put("data/font1.tdf", either(part(3), glyphs));
  world.Put("data/font1.tds", either(part(4), widths));

  const int32_t firstPage = int8_t(data[0]);
  const int32_t secondPage = int8_t(data[1]);
  const uint32_t steps = uint32_t(data[2]) | (uint32_t(data[3]) << 8);
  world.Run([&] {
    CResource store;
    store.Open(nullptr);
    CPage view;
    view.LoadFonts(&store);
    view.LoadPage("a.tda", firstPage, 0);
    if (!part(1).empty()) view.LoadPage("b.tda", secondPage, 1);
    size_t nextLink = 0;
    for (int s = 0; s < 8; ++s) Step(view, int(steps >> (2 * s)) & 3, nextLink);
    // Without fonts the page draws no text, and stays whole.
    view.ReleaseFonts();
    view.LoadPage("a.tda", firstPage, 1);
    view.Back();
  });
  return 0;
}
