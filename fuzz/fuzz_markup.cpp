// The input is a page source in the page markup (docs/pages.md), compiled as
// `vetra-mag page` and `build` compile a .txt page; what compiles must read
// back whole and stay inside the page (fuzz_page_source.h).
#include "fuzz_page_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CompilePageSourceAndCheck(data, size, false);
  return 0;
}
