#include "hosts/web/web_terminal.h"

#include <emscripten.h>

#include <string>

namespace {

// Puts `html` in the page's text screen and shows it where the canvas was.
EM_JS(void, vetra_show_text, (const char* html), {
  var t = document.getElementById('textscreen');
  if (!t) return;
  t.innerHTML = UTF8ToString(html);
  t.style.display = 'block';
  var c = document.getElementById('screen');
  if (c) c.style.display = 'none';
});

}  // namespace

void CWebTerminal::ShowTextScreen(const uint8_t* cells) {
  vetra_show_text(RenderTextScreenHtml(cells).c_str());
}
