// XM modules: loading from a kit file, handing to the output, playing in the
// background with or without looping, stopping and freeing.
#pragma once

#include <cstdint>
#include <memory>

#include "soundkit/binfile.h"

struct XmSong;  // the decoded module, owned by the record

// One module record. The loader fills it and XmFreeModule empties it; the
// destructor frees it (stopping it first when it plays).
struct XmModule {
  XmModule();
  ~XmModule();
  XmModule(const XmModule&) = delete;
  XmModule& operator=(const XmModule&) = delete;

  char name[21] = {};  // from the header, NUL-terminated
  int32_t version = 0;
  int32_t channelCount = 0;
  int32_t patternCount = 0;
  int32_t orderCount = 0;
  int32_t instrumentCount = 0;
  int32_t sampleCount = 0;
  int32_t restartPosition = 0;
  int32_t samplesLoaded = 0;  // 1 once handed to the output
  std::unique_ptr<XmSong> song;
};

// Results of XmLoadModule.
inline constexpr int XM_OK = 0;
inline constexpr int XM_ERR_SHORT = -1;           // fewer bytes than the header
inline constexpr int XM_ERR_SIGNATURE = -2;       // not "Extended Module: " with 0x1A at byte 37
inline constexpr int XM_ERR_VERSION = -3;         // format version below 1.04
inline constexpr int XM_ERR_NO_INSTRUMENTS = -4;  // instrument count 0
inline constexpr int XM_ERR_DAMAGED = -5;         // the player library cannot load it
inline constexpr int XM_ERR_MEMORY = -6;

// Loads the module from the file's current position to its end. Frees what
// the record held first (stopping it when it plays). Copies all it needs:
// the file's bytes may go as soon as it returns. XM_OK or a negative code.
int XmLoadModule(XmModule& module, binfile& file);
// Hands a loaded module to the output: 1, or 0 when nothing is loaded or
// the kit is not started.
int XmLoadSamples(XmModule& module);
// Starts playing the module from its beginning, in place of whatever played:
// 1, or 0 when its samples are not loaded or the kit is not started.
int XmPlay(XmModule& module);
// Non-zero: at the song's end, playback goes on from its restart position,
// without end; 0: it stops there. Holds for what plays and what plays next.
void XmSetLoop(int loop);
// Stops the player. Safe when nothing plays.
void XmStop();
// Releases the module, stopping it first when it plays. Safe on an empty
// record and after a failed load.
void XmFreeModule(XmModule& module);
