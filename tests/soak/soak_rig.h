// A long random run of the reader: seeded moves, clicks and keys, one frame
// at a time, with the checks that must hold after every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

// What one run did, for its report and for the checks that it did enough.
struct SoakTally {
  int64_t frames = 0;
  int64_t leftClicks = 0;
  int64_t rightClicks = 0;
  int64_t keys = 0;
  int64_t placesShown = 0;     // frames after which another page or file was shown
  int64_t mainMenuReturns = 0; // main menu page 1 shown again after another place
  int64_t musicSwitches = 0;
  int64_t confirmedLeaves = 0;
  int32_t deepestHistory = 0;
  std::set<std::string> filesShown;  // page files, in small letters
  std::set<std::string> tunesStarted;
  // Heap bytes in blocks of operator new, less the history's entries:
  // silence on the main menu after the warm-up and at the end, and the
  // highest reached during the warm-up and after it.
  int64_t heapAfterWarmUp = 0;
  int64_t heapAtEnd = 0;
  int64_t blocksAfterWarmUp = 0;
  int64_t blocksAtEnd = 0;
  int64_t heapPeakInWarmUp = 0;
  int64_t heapPeakAfter = 0;
  double seconds = 0;
};

struct SoakOptions {
  uint64_t seed = 1;
  int64_t frames = 100000;
  // Frames after which the heap must be flat; 0 takes a tenth of `frames`.
  int64_t warmUp = 0;
};

// Runs the panel over the magazine in `folder` (its pack "vetra2.dat", else
// its data/ folder) on a headless machine. Failures are reported through
// gtest, each naming the seed and the frame. The run is bounded in virtual
// time too: a wait that never ends (a key read with none waiting) runs the
// clock past twice the frames' time, which fails the run.
SoakTally RunPanelSoak(const std::filesystem::path& folder, const SoakOptions& options);

// The frame count and seed of a run, from VETRA_SOAK_FRAMES and
// VETRA_SOAK_SEED when set, else the given defaults.
SoakOptions SoakOptionsFromEnvironment(int64_t frames, uint64_t seed);

std::string Describe(const SoakTally& tally);
