// The music: one XM module at a time from the resource store, played looped
// in the background by the sound kit; "silence" is no music.
#pragma once

#include "resource/resource.h"

inline constexpr int MUSIC_NAME_SIZE = 16;

// The reserved name of no music.
inline constexpr char MUSIC_SILENCE[] = "silence";
// The magazine's four tunes, on F1 to F4; the first one starts the run.
inline constexpr const char* MUSIC_TUNES[4] = {"music1.xm", "music2.xm", "music3.xm", "music4.xm"};
inline constexpr const char* MUSIC_FIRST_TUNE = MUSIC_TUNES[0];

// The name last asked for ("silence" at start, at most 15 characters).
extern char currentMusic[MUSIC_NAME_SIZE];

// Stops and frees what the last switch loaded, then loads and starts `name`
// from `resources`, looped, unless it is "silence" (compared exactly). A
// module that cannot be loaded or started leaves silence under its name.
void SwitchMusic(const char* name, CResource& resources);
