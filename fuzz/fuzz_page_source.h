// What the fuzz targets of page sources share: a page source (markup or
// Markdown) compiled as `vetra-mag page` and `build` compile it, with fonts
// of varied advances, a known picture and the latin1 code page; a page file
// that compiles must read back whole with the page view's reader, and its
// text must stay inside the page as the page view draws it.
#pragma once

#include <cstddef>
#include <cstdint>

void CompilePageSourceAndCheck(const uint8_t* data, size_t size, bool markdown);
