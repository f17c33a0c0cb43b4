// The input is the source of an exit screen (docs/exit-screen.md), made as
// `vetra-mag screen` and `build` make it: read once as colour markup text
// and once as ANSI art. Markup that is refused is refused with a one-line
// error naming the source, which shows no raw control character or bad
// byte of the text; anything else thrown is a finding.
#include <string_view>

#include "convert/convert_error.h"
#include "convert/screen_source.h"
#include "files/shown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const TextScreen screen = BuildScreenFromMarkup(text, "fuzz.txt");
    if (screen.size() != size_t(SCREEN_BYTES)) __builtin_trap();
  } catch (const CToolError& e) {
    const std::string_view message = e.what();
    if (message.rfind("fuzz.txt:", 0) != 0 || Shown(message) != message) __builtin_trap();
  }
  const TextScreen art = BuildScreenFromAnsi(text);
  if (art.size() != size_t(SCREEN_BYTES)) __builtin_trap();
  return 0;
}
