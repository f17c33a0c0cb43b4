// The fixture magazine with damage done to most of its files, for runs of
// the whole reader that must end in order all the same. The main menu stays
// whole, with links added to the damaged pages and tunes.
#pragma once

class TempDir;

// Main menu page 1 keeps the fixture's links and adds, in screen rows:
//   4: (20,300)-(120,320) to "garbage.tda" page 1 (bytes of noise)
//   5: (140,300)-(240,320) to "help.tda" page 2 (cut in half)
//   6: (260,300)-(360,320) to "crowded.tda" page 1 (45 links, damaged pictures,
//      text without its end mark)
//   7: (380,300)-(480,320) music link to "music3.xm" (not a module)
// Also damaged: pointers and highlights, the covers, "picture.btm", font 2's
// glyphs and font 3's widths, "music2.xm" to "music4.xm", and "end_txt.ans"
// (11 bytes: the cells "Short" and half of one more).
void WriteDamagedMagazine(const TempDir& dir);
