// The input is a Markdown page source, compiled through the same entry as a
// .md page of `vetra-mag page` and `build` (libcmark, then the page
// compiler, set page after page); what compiles must read back whole and
// stay inside the page (fuzz_page_source.h).
#include "fuzz_page_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CompilePageSourceAndCheck(data, size, true);
  return 0;
}
