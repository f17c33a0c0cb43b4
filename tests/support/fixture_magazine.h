// A small magazine for tests of the whole reader, written into data/ of a
// folder: the nine panel pictures and two covers in solid colours of their
// own, five fonts whose glyph pixels tell font and glyph apart, four page
// files, four tunes and the exit screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class TempDir;

// Colours of the fixture's pictures (each picture one solid colour; the
// pointers are 8 x 8 with a key-colour border of one pixel).
inline constexpr uint16_t FIXTURE_PANEL = 0x1111;
inline constexpr uint16_t FIXTURE_POINTER_BUTTON = 0x2222;
inline constexpr uint16_t FIXTURE_POINTER_LEFT = 0x3333;
inline constexpr uint16_t FIXTURE_POINTER_RIGHT = 0x4444;
inline constexpr uint16_t FIXTURE_HELP = 0x5555;
inline constexpr uint16_t FIXTURE_MUSIC = 0x6666;
inline constexpr uint16_t FIXTURE_MENU = 0x7777;
inline constexpr uint16_t FIXTURE_BACK = 0x8888;
inline constexpr uint16_t FIXTURE_EXIT = 0x9999;
inline constexpr uint16_t FIXTURE_COVER = 0xAAAA;
inline constexpr uint16_t FIXTURE_END_COVER = 0xBBBB;
inline constexpr uint16_t FIXTURE_PICTURE = 0xCCCC;

// Every glyph advances 6 pixels; fonts are tagged 1 to 5.
inline constexpr int FIXTURE_ADVANCE = 6;

// Pages (each page's text is one glyph, the letter below, then a line):
//   mainmenu.tda "Main menu", 3 pages: 'A', 'B', 'C'. Page 1 links:
//     0: (100,100)-(200,120) screen rows, to help.tda page 2
//     1: (150,110)-(250,130), overlapping link 0, to music.tda page 1
//     2: (300,200)-(400,220), music link to "music2.xm"
//     3: (130,20)-(170,35) under the help button, to quorlin.tda page 1
//   help.tda "Help", 2 pages: 'H', 'I'.
//   music.tda "Music", 1 page: 'M', with a link (10,100)-(100,120) to "silence".
//   quorlin.tda "Editors", 1 page: 'Q'.
void WriteFixtureMagazine(const TempDir& dir);

// The fixture's files in `data` packed as a pack's bytes, for tests of the
// reader's --watch: `mainmenu.tda` replaced by the file `menu` when given,
// the file `left` left out when given.
std::vector<uint8_t> FixturePack(const std::filesystem::path& data, const std::string& menu = "",
                                 const std::string& left = "");

// The glyph pixel that a page's first letter shows at its top-left corner
// (page image (8, 5), screen (8, 80)), drawn in font 1.
uint16_t FixtureLetterPixel(char letter);
