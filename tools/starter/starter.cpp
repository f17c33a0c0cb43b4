/*
 * Makes a new magazine folder that builds as it is: the title and author are checked first, then
 * the manifest, pages, exit-screen markup and four tune descriptions are written as text, and last
 * the panel, pointer and cover pictures are typeset and saved. A 32-bit hash of the title seeds
 * both the tunes and the pictures' look, so the same title always yields the same magazine.
 */
#include "starter/starter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "art/pictures.h"
#include "files/shown.h"
#include "format/code_page.h"
#include "format/exit_screen.h"
#include "format/utf8.h"
#include "files/safe_read.h"
#include "files/safe_write.h"
#include "lib/tool_error.h"
#include "page/page.h"

namespace fs = std::filesystem;

namespace {

// FNV-1a of the title: what makes one magazine's covers and tunes its own.
uint32_t TitleSeed(const std::string& title) {
  // FNV-1a with its 32-bit offset basis and prime; the multiply wraps modulo 2^32 as uint32_t
  // arithmetic does, and each byte of the UTF-8 text is hashed, not each character.
  uint32_t h = 2166136261u;
  for (unsigned char c : title) h = (h ^ c) * 16777619u;
  return h;
}

// The longest run of letters the starter puts on a page without a space:
// a line of the page (624 pixels) holds it in any of its fonts, whose
// glyphs are at most 12 pixels wide.
constexpr int LONGEST_WORD = 40;

// A title in Markdown text: the characters that are markup escaped, those
// the pages' code page (Latin-1) lacks written as '?', and a word longer
// than a line broken with spaces, so that any title builds.
std::string MarkdownText(const std::string& text) {
  std::string out;
  size_t i = 0;
  int word = 0;
  while (i < text.size()) {
    const char32_t cp = DecodeUtf8(text, i);
    // word counts characters since the last space: a 45-letter word reaches 41 at its 41st letter,
    // so a space goes in and the count restarts at 1, giving 40 letters, a space, then 5.
    word = cp == ' ' ? 0 : word + 1;
    if (word > LONGEST_WORD) {
      out += ' ';
      word = 1;
    }
    // Only ASCII markup characters get a backslash; the character itself is still written by the
    // next step, and the backslash does not count towards the word.
    if (cp < 0x80 && std::string_view("\\`*_{}[]()#+-.!<>|~").find(char(cp)) != std::string_view::npos) {
      out += '\\';
    }
    // Anything below 0x20, U+00FF, or a code point EncodeChar cannot put into Latin-1 becomes one
    // '?', so the output stays one line of encodable text.
    if (cp < 0x20 || cp == 0xFF || EncodeChar(CodePage::LATIN1, cp) < 0) out += '?';  // 0xFF ends page text
    else AppendUtf8(out, cp);
  }
  return out;
}

// A title on the exit screen, in at most `columns` columns (cut short with
// "..." when longer): what the text screen's code page lacks becomes '?',
// and a brace is written as the screen markup wants it.
std::string ScreenText(const std::string& text, size_t columns) {
  // One entry per code point, so the cut below counts screen cells, not bytes: a doubled brace is
  // two bytes but one entry.
  std::vector<std::string> cells;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = DecodeUtf8(text, i);
    std::string cell;
    if (cp == '{') cell = "{{";
    else if (cp >= 0x20 && UnicodeToCp437(cp) >= 0) AppendUtf8(cell, cp);
    else cell = "?";
    cells.push_back(std::move(cell));
  }
  if (cells.size() > columns) {
    // Example: with 77 columns and an 80-character title, 74 cells are kept and "..." brings it
    // back to 77.
    cells.resize(columns - 3);
    cells.push_back("...");
  }
  std::string out;
  for (const std::string& cell : cells) out += cell;
  return out;
}

// Whether a title fits the title strip in font 1 whatever its letters: no
// glyph of the starter's body face (DejaVu Sans, as the build sets it in
// the cell) is wider than STRIP_GLYPH_MOST pixels (its widest is 12).
constexpr int STRIP_GLYPH_MOST = 14;
bool FitsTitleStrip(const std::string& title) {
  size_t characters = 0;
  // The loop counts code points: characters goes up once for each DecodeUtf8 call, which moves i
  // past one character.
  for (size_t i = 0; i < title.size(); ++characters) DecodeUtf8(title, i);
  // A title of n characters fits when n times 14 is at most the strip width, two pixels per
  // character more than the widest glyph needs.
  return characters * STRIP_GLYPH_MOST <= size_t(PAGE_TITLE_WIDTH);
}

// Says why `text` cannot stand as `what` (the title, the author): bytes that
// are not UTF-8, a control character, more than `most` characters.
std::string LineProblem(const std::string& what, const std::string& text, size_t most) {
  size_t characters = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    // characters is the 1-based position of the character being looked at, so the message points
    // at the first bad one.
    const Utf8Char c = DecodeUtf8Char(text, i);
    ++characters;
    const std::string at = " at character " + std::to_string(characters);
    if (!c.valid) return what + " is not UTF-8: " + Shown(std::string_view(text).substr(start, i - start)) + at;
    // Refuses C0 controls (tab and newline among them), DEL and the C1 range 0x80 to 0x9F; the
    // first bad character is the one reported.
    if (c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0)) {
      return what + " holds a control character, " + Shown(std::string_view(text).substr(start, i - start)) + at +
             "; give it on one line, without tabs";
    }
  }
  // Length is checked only once every character is valid; empty text passes, which is why
  // StarterProblem tests the title for emptiness itself.
  if (characters > most) {
    return what + " has " + std::to_string(characters) + " characters; at most " + std::to_string(most) +
           " are taken";
  }
  return {};
}

std::string Manifest(const std::string& title) {
  // The title goes in raw on a comment line; it stays one line because StarterProblem refuses
  // control characters before WriteStarterMagazine gets here.
  return "# " + title + ": the manifest (docs/manifest.md).\n"
         "# Build it with:  vetra-mag build . out   then open it with:  vetra out\n"
         "\n"
         "codepage latin1\n"
         "\n"
         "# The five fonts, found by family name, their edges smoothed towards the paper.\n"
         "#    no. style    source                              options\n"
         "font 1   body     family=DejaVu Sans                  ink=#212431 paper=#F7EFDE\n"
         "font 2   heading  family=DejaVu Sans style=Bold       ink=#183C6B paper=#F7EFDE\n"
         "font 3   link     family=DejaVu Sans                  ink=#B53C10 paper=#F7EFDE\n"
         "font 4   code     family=DejaVu Sans Mono             ink=#21694A paper=#F7EFDE\n"
         "font 5   accent   family=DejaVu Sans style=Oblique    ink=#183C6B paper=#F7EFDE\n"
         "\n"
         "# The panel, its highlights and pointers, and the two covers.\n"
         "picture s_panel.btm   pictures/s_panel.png\n"
         "picture s_help.btm    pictures/s_help.png\n"
         "picture s_msx.btm     pictures/s_msx.png\n"
         "picture s_menu.btm    pictures/s_menu.png\n"
         "picture s_back.btm    pictures/s_back.png\n"
         "picture s_exit.btm    pictures/s_exit.png\n"
         "picture s_strz_n.btm  pictures/s_strz_n.png\n"
         "picture s_strz_l.btm  pictures/s_strz_l.png\n"
         "picture s_strz_r.btm  pictures/s_strz_r.png\n"
         "picture s_cover.btm   pictures/s_cover.png\n"
         "picture s_endcov.btm  pictures/s_endcov.png\n"
         "\n"
         "# The four pages the panel opens, then the articles. Add yours here.\n"
         "page mainmenu.tda     pages/contents.md\n"
         "page help.tda         pages/help.txt\n"
         "page music.tda        pages/music.txt\n"
         "page quorlin.tda      pages/corner.md\n"
         "page first.tda        pages/first.md\n"
         "\n"
         "# F1 to F4 play music1.xm to music4.xm; music1.xm plays first.\n"
         "tune music1.xm        music/music1.tune\n"
         "tune music2.xm        music/music2.tune\n"
         "tune music3.xm        music/music3.tune\n"
         "tune music4.xm        music/music4.tune\n"
         "\n"
         "# The text screen left behind when the reader ends.\n"
         "screen end_txt.ans    screens/end.txt\n";
}

std::string Contents(const std::string& title, const std::string& author) {
  // The first heading is the title strip's; a title too long for it is the
  // page's own heading instead.
  const std::string heading =
      FitsTitleStrip(title) ? "# " + MarkdownText(title) + "\n" : "# Contents\n\n## " + MarkdownText(title) + "\n";
  // The author goes through MarkdownText too, so a name with markup characters or letters outside
  // Latin-1 still builds.
  return heading +
         "\n"
         "## In this issue\n"
         "\n"
         "- [Start here](first.md): how this magazine is made, and how to go on.\n"
         "\n"
         "## Every issue\n"
         "\n"
         "- [Music](music.tda): four tunes, one click each.\n"
         "- [How to read this magazine](help.tda): the panel, the mouse and the keys.\n"
         "\n"
         "*Edited by " + MarkdownText(author) + ".*\n";
}

// Only the author is placed in this page, escaped like the title on the contents page; its link
// goes back to contents.md.
std::string Corner(const std::string& author) {
  return "# The editors' corner\n"
         "\n"
         "This page opens from the small tab at the top right of the panel. Say who\n"
         "made this issue, and how to reach you.\n"
         "\n"
         "*" + MarkdownText(author) + "*\n"
         "\n"
         "[Back to the contents](contents.md)\n";
}

std::string FirstArticle() {
  return R"(# Start here

This magazine was made by `vetra-mag new`. Everything in it is text and
pictures in its folder: change any of it and build again.

## Write

This page is **Markdown**: the file `pages/first.md`. Write paragraphs,
*emphasis* and **strong** words, lists, quotes and code; a long article runs
on over as many pages as it needs. Link to [the contents](contents.md), to a
page of a file (`other.md#2`), or to a tune: [play the second tune](music2.xm).

> A line of *your* own: say what this issue is about.

## See it live

In the magazine's folder, run:

```
vetra-mag watch . --open
```

The reader opens, and every time you save a source, the magazine is built
again and the reader shows the change on the page you are on. A mistake is
shown with its file and line, and the last good magazine stays.

## Add an article

1. Write `pages/story.md`.
2. Add a line to `manifest.txt`: `page story.tda pages/story.md`
3. Link to it from `pages/contents.md`: `[My story](story.md)`

## Build and check

```
vetra-mag build . out
vetra-mag check out
vetra out
```

Each command says what it did, and ends with status 0 when all went well,
1 when the magazine has errors and 2 when it was called the wrong way.
)";
}

std::string Help() {
  return R"(% How to use the reader: the panel, the mouse, the keys.
@title How to read this magazine

@subhead The panel
The buttons at the top: *Music* lists the tunes, *Help* shows these pages, *Menu* opens the contents, *Back* goes to where you were before your last jump, and *Exit*, pressed twice, leaves.

Click the left half of the page to turn back a page, the right half to turn forward. The pointer shows what a click will do.

@heading Keys
@tabs 150
F1 to F4	Play tune one to four.
F5	Silence.
Left, Right	The previous and the next page.
Backspace	Back to where you were.
Esc	Leave: press it twice.
F11	Full screen and back.
F12	Save the screen as a picture.

@align center
[Back to the contents](mainmenu.tda)
)";
}

// Its four links name music1.xm to music4.xm, the modules the manifest's tune lines produce; the
// unnumbered last row starts with a tab.
std::string MusicPage() {
  return R"(% The music page: a link that starts each tune, and silence.
@title Music

@heading The tunes of this issue
@tabs 40

Click a title to play it; it plays on while you read. F1 to F4 play the same four tunes, F5 stops the music.

1.	[The first tune](music1.xm)
2.	[The second tune](music2.xm)
3.	[The third tune](music3.xm)
4.	[The fourth tune](music4.xm)
	[Silence](silence)

Each tune is a text file in music/, made into a module by the build (docs/tunes.md).

@align center
[Back to the contents](mainmenu.tda)
)";
}

// A short tune: a melody on the major pentatonic scale of a key chosen by
// the seed, over a bass that walks I, V, vi, IV, with a tick of a hat.
std::string Tune(uint32_t seed, int number) {
  static const char* NAMES[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
  // The major pentatonic steps in semitones; degrees 5 to 9 reuse them an octave up.
  static const int SCALE[5] = {0, 2, 4, 7, 9};
  static const char* LEADS[4] = {
      "synth fm ratio=2 cycles=2 peak=2 index=0.5 time=0.3 root=c5",
      "synth square root=c5",
      "synth sine root=c5",
      "synth saw voices=3 loop=1 cutoff=1800 resonance=0.6 rate=16000",
  };
  static const int BPMS[4] = {120, 140, 100, 84};
  // Mixes the tune number into the generator's start, so the number, not only the title, shapes
  // each tune.
  uint32_t r = seed * 2654435761u + uint32_t(number) * 40503u;
  auto next = [&r]() {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return r;
  };
  const int key = int(next() % 12);
  auto note = [&](int semitone, int octave) {
    const int n = key + semitone;
    // Example: key 7 (g) and semitone 9 give n = 16, written as NAMES[4] "e" one octave up, so a
    // note past b moves to the next octave.
    return std::string(NAMES[n % 12]) + std::to_string(octave + n / 12);
  };
  std::string melody = "riff melody";
  int degree = int(next() % 5);
  for (int i = 0; i < 16; ++i) {
    // Each step moves the degree by -2 to +2 and clamps it to 0..9; degree / 5 then picks octave 4
    // or 5.
    degree = std::clamp(degree + int(next() % 5) - 2, 0, 9);
    // Sixteen notes each with .*3, the walk's four with .*15 and the tick's four with .*3 played
    // four times: 16 × 4, 4 × 16 and 4 × 4 × 4 all come to the 64 of rows 64.
    melody += " " + note(SCALE[degree % 5], 4 + degree / 5) + " .*3";
  }
  // The bass walks I, V, vi, IV: the root at octave 2, then the fifth, sixth and fourth at octave
  // 1, each lifted an octave by note when key plus semitone passes b.
  const std::string bass = "riff walk " + note(0, 2) + " .*15 " + note(7, 1) + " .*15 " + note(9, 1) +
                           " .*15 " + note(5, 1) + " .*15";
  const int i = (number - 1) % 4;
  return "# Tune " + std::to_string(number) + " of the magazine, made by vetra-mag new (docs/tunes.md).\n"
         "title Tune " + std::to_string(number) + "\n"
         "speed 6\n"
         "bpm " + std::to_string(BPMS[i]) + "\n"
         "channels 4\n"
         "rows 64\n"
         "\n"
         "instrument lead\n"
         "  " + LEADS[i] + "\n"
         "  volume 36\n"
         "  envelope 0:64 8:44 40:24 120:0\n"
         "\n"
         "instrument bass\n"
         "  synth sine root=c2\n"
         "  volume 44\n"
         "  envelope 0:0 4:64 sustain=4 60:0\n"
         "  fadeout 300\n"
         "\n"
         "instrument hat\n"
         "  synth hat\n"
         "  volume 14\n"
         "\n" +
         melody + "\n" + bass + "\n"
         "riff tick c5 .*3 c5 .*3 c5 .*3 c5 .*3\n"
         "\n"
         "pattern verse\n"
         "  1 lead: melody\n"
         "  2 bass: walk\n"
         "  3 hat: tick tick tick tick\n"
         "\n"
         "pattern rest\n"
         "  2 bass: walk\n"
         "  3 hat: tick tick tick tick\n"
         "\n"
         "order rest | verse verse rest\n";
}

std::string ExitScreen(const std::string& title) {
  // Three columns in, on the 80 of the text screen.
  const std::string shown = ScreenText(title, size_t(TEXT_SCREEN_COLUMNS) - 3);
  // Every line sets its colours again at its start, and only the title line is built from input,
  // with ScreenText having already written its braces as the screen markup wants.
  return "{bg=blue fg=white}\n"
         "{bg=blue fg=yellow}   " + shown + "\n"
         "{bg=blue fg=white}\n"
         "{bg=blue fg=white}     Thank you for reading.\n"
         "{bg=blue fg=white}\n"
         "{bg=blue fg=lightgray}     Made with vetra-mag. To change it, edit its folder and run:\n"
         "{bg=blue fg=lightgreen}        vetra-mag watch . --open\n"
         "{bg=blue fg=white}\n"
         "{reset}\n";
}

}  // namespace

// Returns each starter text with its path relative to the magazine folder; an empty author is
// shown as "the editors", and the title's hash seeds all four tunes.
std::vector<std::pair<std::string, std::string>> StarterTexts(const StarterOptions& options) {
  const uint32_t seed = TitleSeed(options.title);
  const std::string author = options.author.empty() ? "the editors" : options.author;
  std::vector<std::pair<std::string, std::string>> texts = {
      {"manifest.txt", Manifest(options.title)},
      {"pages/contents.md", Contents(options.title, author)},
      {"pages/first.md", FirstArticle()},
      {"pages/corner.md", Corner(author)},
      {"pages/help.txt", Help()},
      {"pages/music.txt", MusicPage()},
      {"screens/end.txt", ExitScreen(options.title)},
  };
  for (int n = 1; n <= 4; ++n) texts.emplace_back("music/music" + std::to_string(n) + ".tune", Tune(seed, n));
  return texts;
}

// Returns the first problem found, in the order folder, empty title, title, author, or an empty
// string when the options can be written; an empty author passes.
std::string StarterProblem(const StarterOptions& options) {
  if (options.folder.empty()) return "the folder name is empty: give the folder to write the magazine into";
  if (options.title.empty()) return "the title is empty: give the magazine's title with --title";
  std::string problem = LineProblem("the title", options.title, STARTER_MOST_TITLE);
  if (problem.empty()) problem = LineProblem("the author", options.author, STARTER_MOST_AUTHOR);
  return problem;
}

std::vector<std::string> WriteStarterMagazine(const StarterOptions& options) {
  // Checked before any folder is made, so refused options leave the disk untouched and are
  // reported as wrong usage.
  if (const std::string problem = StarterProblem(options); !problem.empty()) throw CUsageError(problem);
  std::vector<std::string> written;
  std::error_code ec;
  // The empty name makes the magazine's folder itself; create_directories reports no error for
  // folders that already exist.
  for (const char* dir : {"", "pages", "pictures", "music", "screens"}) {
    fs::create_directories(options.folder / dir, ec);
    if (ec) throw CToolError(Shown(options.folder / dir) + ": cannot be made: " + ec.message());
  }
  for (const auto& [name, text] : StarterTexts(options)) {
    WriteFileText(options.folder / name, text);
    written.push_back(name);
  }

  // The typesetter is made only after the texts are written, so a font folder it cannot use throws
  // with the text files already on disk and no pictures saved.
  CTypesetter type(options.fontDir);
  std::string error;
  if (!type.Ready(&error)) throw CToolError(error);
  MagazineLook look;
  look.title = options.title;
  look.tagline = options.author.empty() ? "a magazine made with vetra-mag" : "by " + options.author;
  look.issue = "ISSUE 01";
  look.date = "";
  look.author = options.author.empty() ? "the editors" : options.author;
  look.coverLines = false;
  // A seed from 1 to 9973 drawn from the same title hash as the tunes, so covers and tunes change
  // together with the title.
  look.seed = TitleSeed(options.title) % 9973u + 1u;
  std::vector<Picture> pictures = PanelPictures(type, look);
  for (Picture& p : PointerPictures()) pictures.push_back(std::move(p));
  for (Picture& p : CoverPictures(type, look)) pictures.push_back(std::move(p));
  for (const Picture& p : pictures) {
    SavePicture(p.canvas, p.options, (options.folder / "pictures" / p.name).string());
    written.push_back("pictures/" + p.name);
  }
  return written;
}
