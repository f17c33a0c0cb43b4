#include "soak_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

#include "alloc_count.h"
#include "app/music.h"
#include "app/panel.h"
#include "app/reader.h"
#include "input/mouse.h"
#include "page/page.h"
#include "resource/resource.h"
#include "support/headless.h"
#include "video/video.h"

namespace {

// Console scan codes of the extended keys the soak presses.
constexpr uint8_t kF1 = 59, kF5 = 63, kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
// Extended keys the panel ignores: F6 to F10, Home, End, Page Up and Down,
// Insert, Delete.
constexpr uint8_t kIgnoredScans[] = {64, 65, 66, 67, 68, 71, 79, 73, 81, 82, 83};
constexpr uint8_t kEsc = 27, kBackspace = 8;
// The exit button: a click strictly inside it is a request to leave.
constexpr int kExitLeft = 503, kExitTop = 2, kExitRight = 600, kExitBottom = 39;
// One frame of sound at 44,100 Hz, 16-bit stereo (the kit's default, which
// the headless output opens in), as the output would pull it while the
// frame is shown.
constexpr int32_t kSoundBytesPerFrame = 735 * 4;
// Frames of each phase of the walk.
constexpr int64_t kPhaseFrames = 5000;

std::string Lower(const char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && s[i] != '\0'; ++i) out += pack::LowerAscii(s[i]);
  return out;
}

// Every cached name with its reference count, in name order.
using CacheCounts = std::vector<std::pair<std::string, int32_t>>;

CacheCounts Counts(const CResource& resources) {
  CacheCounts counts;
  for (const CacheRecord* r = resources.cache; r != nullptr; r = r->next) {
    counts.emplace_back(Lower(r->name, RESOURCE_NAME_LENGTH), r->refCount);
  }
  std::sort(counts.begin(), counts.end());
  return counts;
}

// The heap as the reader's state leaves it, less the history's entries:
// the history may grow to 100 places, and nothing else may grow.
struct Heap {
  int64_t blocks = 0;
  int64_t bytes = 0;
};

// The reader brought up as its start-up leaves it before the covers, and
// the panel set up over it.
class PanelSoak {
 public:
  PanelSoak(const std::filesystem::path& folder, const SoakOptions& o)
      : options(o), random(o.seed), entryBytes(HeapBlockBytes(sizeof(HistoryEntry))) {
    machine.host->keepFrames = 0;
    machine->Files().SetCurrentDirectory(folder);
    if (options.warmUp <= 0) options.warmUp = std::max<int64_t>(options.frames / 10, 1);
  }

  int Run() {
    return machine.Run([this] {
      if (!reader.StartUp()) {
        ADD_FAILURE() << "the reader did not start: no sound kit, mouse or display";
        return 2;
      }
      // Each frame waits for one retrace; twice that for every frame, and
      // more, is a wait that did not end. The request to leave ends it.
      const uint64_t bound = uint64_t(options.frames + 1000) * 2 * machine.host->refreshPeriodUs;
      machine.host->At(bound, [](Machine& m, HeadlessHost&) { m.RequestLeave(); });
      CPanel p(resources, video, page, mouse);
      panel = &p;
      p.SetUp();
      Loop();
      p.TakeDown();
      reader.ShutDown();
      resources.Close();
      panel = nullptr;
      return 0;
    });
  }

  SoakTally tally;

 private:
  std::string Where() const {
    std::ostringstream out;
    out << "seed " << options.seed << ", frame " << tally.frames << " (VETRA_SOAK_SEED="
        << options.seed << " repeats this run)";
    return out.str();
  }

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool Chance(int percent) { return Below(1000) < percent * 10; }
  bool ChancePerMille(int perMille) { return Below(1000) < perMille; }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

  static bool OnExitButton(std::pair<int, int> at) {
    auto [x, y] = at;
    return kExitLeft < x && x < kExitRight && kExitTop < y && y < kExitBottom;
  }
  // A second request to leave while the prompt is up ends the panel; the
  // soak makes that rare.
  bool LeaveRequestAllowed() { return panel->exitCountdown == 0 || ChancePerMille(30); }

  // Somewhere strictly inside the rectangle, or its left-top corner when it
  // has no inside.
  std::pair<int, int> Inside(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int64_t x = right - left >= 2 ? Between(left + 1, right - 1) : left;
    int64_t y = bottom - top >= 2 ? Between(top + 1, bottom - 1) : top;
    return {int(std::clamp<int64_t>(x, -1000, 2000)), int(std::clamp<int64_t>(y, -1000, 2000))};
  }

  void Move() {
    HeadlessHost& host = *machine.host;
    int roll = Below(100);
    std::pair<int, int> at{host.pointer.x, host.pointer.y};
    if (roll < 30) {
      at = {Below(640), Below(480)};
    } else if (roll < 38) {
      at = {Between(-100, 740), Between(-100, 580)};  // the driver keeps it in range
    } else if (roll < 62) {
      const HotArea& a = hotAreas[Below(HOT_AREA_COUNT)];
      at = Inside(a.left, a.top, a.right, a.bottom);
    } else if (roll < 90) {
      std::vector<const PageLink*> live;
      for (const PageLink& l : page.links) {
        if (l.left != 0 || l.right != 0 || l.top != 0 || l.bottom != 0) live.push_back(&l);
      }
      if (!live.empty()) {
        const PageLink& l = *live[size_t(Below(int(live.size())))];
        at = Inside(l.left, l.top, l.right, l.bottom);
      }
    } else {
      at = {at.first + Between(-3, 3), at.second + Between(-3, 3)};
    }
    host.MoveTo(at.first, at.second);
  }

  void PushKey() {
    int roll = Below(100);
    if (roll < 30) {
      const uint8_t arrows[] = {kUp, kLeft, kRight, kDown};
      machine->PushKey(0, arrows[Below(4)]);
    } else if (roll < 45) {
      machine->PushKey(0, uint8_t(kF1 + Below(kF5 - kF1 + 1)));
    } else if (roll < 58) {
      if (CurrentPhase() != PHASE_FORWARD) machine->PushKey(kBackspace, 14);
    } else if (roll < 78) {
      const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \r\t";
      machine->PushKey(uint8_t(letters[Below(int(std::strlen(letters)))]), 0);
    } else if (roll < 90) {
      machine->PushKey(0, kIgnoredScans[Below(int(std::size(kIgnoredScans)))]);
    } else if (roll < 95) {
      if (LeaveRequestAllowed()) machine->PushKey(kEsc, 1);
    } else {
      machine->PushKey(uint8_t(Between(1, 255)), uint8_t(Below(128)));  // any byte at all
    }
    ++tally.keys;
  }

  // The walk goes in phases: mixed, forward only (the history fills past its
  // 100 places), and mostly back (it empties again).
  enum Phase { PHASE_MIXED, PHASE_FORWARD, PHASE_BACK };
  Phase CurrentPhase() const { return Phase(tally.frames / kPhaseFrames % 3); }
  bool GoesBack(int button, std::pair<int, int> at) const {
    return button == 1 || (button == 0 && HitTest(page, at.first, at.second) == HIT_BACK);
  }
  // Where the mouse driver reports the host's pointer: inside its ranges.
  std::pair<int, int> Seen() const {
    return {std::clamp<int>(machine.host->pointer.x, 0, MOUSE_MAX_X),
            std::clamp<int>(machine.host->pointer.y, 0, MOUSE_MAX_Y)};
  }

  // This frame's input; answers whether there was any.
  bool Drive() {
    HeadlessHost& host = *machine.host;
    bool input = false;
    if (heldFrames > 0 && --heldFrames == 0) {
      host.Release(heldButton);
      input = true;
    }
    if (Chance(45)) Move();
    if (heldFrames == 0) {
      int roll = Below(1000);
      int button = -1;
      const int right = CurrentPhase() == PHASE_BACK ? 150 : 30;
      if (roll < 120) {
        button = 0;
      } else if (roll < 120 + right) {
        button = 1;
      }
      if (button == 0 && OnExitButton(Seen()) && !LeaveRequestAllowed()) button = -1;
      if (CurrentPhase() == PHASE_FORWARD && GoesBack(button, Seen())) button = -1;
      if (button >= 0) {
        if (Chance(10)) {
          host.Press(button);  // held down for a while: one click
          heldButton = button;
          heldFrames = Between(1, 30);
        } else {
          host.Tap(button);
        }
        (button == 0 ? tally.leftClicks : tally.rightClicks) += 1;
        input = true;
      }
    }
    if (Chance(15)) {
      int keys = Chance(5) ? Between(2, 20) : 1;  // now and then a burst, past the queue's 15
      for (int i = 0; i < keys; ++i) PushKey();
      input = true;
    }
    return input || machine->KeyWaiting();
  }

  Heap Now() const {
    HeapCount h = CurrentHeap();
    return {h.blocks - page.historyCount, h.bytes - page.historyCount * entryBytes};
  }

  void CheckHistory() {
    ASSERT_GE(page.historyCount, 0) << Where();
    ASSERT_LE(page.historyCount, PAGE_HISTORY_LIMIT) << Where();
    int32_t walked = 0;
    const HistoryEntry* last = nullptr;
    for (const HistoryEntry* e = page.historyNewest.get(); e != nullptr; e = e->older.get()) {
      ASSERT_EQ(e->newer, last) << Where();
      last = e;
      ASSERT_LE(++walked, PAGE_HISTORY_LIMIT) << Where();
    }
    ASSERT_EQ(walked, page.historyCount) << Where();
    ASSERT_EQ(page.historyOldest, last) << Where();
    tally.deepestHistory = std::max(tally.deepestHistory, walked);
  }

  // Silence and the main menu, the same state whenever it is reached.
  void Settle() {
    if (heldFrames > 0) machine.host->Release(heldButton);
    heldFrames = 0;
    machine->ClearKeys();
    // A tap right after another counts as the same click: let the driver
    // report the last one first.
    panel->Frame();
    panel->Frame();
    machine->PushKey(0, kF5);
    machine.host->MoveTo(350, 30);  // the menu button
    machine.host->Tap(0);
    panel->Frame();
    panel->Frame();
    panel->Frame();
    panel->exitRequested = 0;
    EXPECT_EQ(Lower(page.fileName, sizeof page.fileName), "mainmenu.tda") << Where();
    EXPECT_EQ(page.page, 1) << Where();
    EXPECT_STREQ(currentMusic, "silence") << Where();
  }

  void Loop() {
    const auto started = std::chrono::steady_clock::now();
    startCounts = Counts(resources);
    std::string shown = Lower(page.fileName, sizeof page.fileName) + "/" + std::to_string(page.page);
    const std::string mainMenu = "mainmenu.tda/1";
    Heap warmPeak, latePeak, settledWarm;
    std::string music = currentMusic;
    std::vector<uint8_t> sound(kSoundBytesPerFrame);
    bool lastInput = true;

    for (tally.frames = 0; tally.frames < options.frames; ++tally.frames) {
      const bool input = Drive();
      const int64_t newsBefore = CurrentHeap().news;
      panel->Frame();
      // A frame without a click or a key changes no page and no music, and
      // allocates nothing. (A button pressed and released between two frames
      // may show its release one poll late, so the frame after input counts
      // as input too.)
      if (!input && !lastInput) {
        ASSERT_EQ(CurrentHeap().news, newsBefore) << "a frame without input allocated; " << Where();
      }
      lastInput = input;
      machine.host->audio.Pull(std::span<uint8_t>(sound));

      if (panel->exitRequested) {
        // The loop would end here; the soak goes on with the same panel.
        ++tally.confirmedLeaves;
        panel->exitRequested = 0;
      }
      if (music != currentMusic) {
        ++tally.musicSwitches;
        music = currentMusic;
        tally.tunesStarted.insert(music);
      }
      ASSERT_FALSE(machine->LeaveRequested()) << "the virtual clock ran past its bound; " << Where();
      CheckHistory();
      if (testing::Test::HasFatalFailure()) return;

      std::string now = Lower(page.fileName, sizeof page.fileName) + "/" + std::to_string(page.page);
      if (now != shown) {
        ++tally.placesShown;
        tally.filesShown.insert(Lower(page.fileName, sizeof page.fileName));
      }
      if (now == mainMenu) {
        if (shown != mainMenu) ++tally.mainMenuReturns;
        CacheCounts counts = Counts(resources);
        ASSERT_EQ(counts, startCounts) << "main menu page 1 shown with other reference counts; " << Where();
      }
      shown = now;

      Heap heap = Now();
      Heap& peak = tally.frames < options.warmUp ? warmPeak : latePeak;
      peak.blocks = std::max(peak.blocks, heap.blocks);
      peak.bytes = std::max(peak.bytes, heap.bytes);
      if (tally.frames + 1 == options.warmUp) {
        Settle();
        settledWarm = Now();
        shown = mainMenu;
      }

    }
    tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (tally.frames <= options.warmUp) return;

    // Memory stays flat after the warm-up: the heap at its highest is no
    // higher than during the warm-up (the slack covers a container that
    // grows once more), and silence on the main menu leaves it exactly as
    // it left it then.
    Settle();
    Heap settled = Now();
    tally.heapAfterWarmUp = settledWarm.bytes;
    tally.heapAtEnd = settled.bytes;
    tally.blocksAfterWarmUp = settledWarm.blocks;
    tally.blocksAtEnd = settled.blocks;
    tally.heapPeakInWarmUp = warmPeak.bytes;
    tally.heapPeakAfter = latePeak.bytes;
    EXPECT_LE(latePeak.blocks, warmPeak.blocks + 8) << Where();
    EXPECT_LE(latePeak.bytes, warmPeak.bytes + 64 * 1024) << Where();
    EXPECT_LE(settled.blocks, settledWarm.blocks + 2) << "after warm-up " << settledWarm.blocks << "; " << Where();
    EXPECT_LE(settled.bytes, settledWarm.bytes + 4096) << "after warm-up " << settledWarm.bytes << "; " << Where();
    EXPECT_EQ(Counts(resources), startCounts) << Where();
  }

  SoakOptions options;
  std::mt19937_64 random;
  const int64_t entryBytes;
  HeadlessMachine machine;
  CReader reader;
  CResource& resources = reader.resources;
  CPage& page = reader.page;
  CVideo& video = reader.video;
  CMouse& mouse = reader.mouse;
  CPanel* panel = nullptr;
  CacheCounts startCounts;
  int heldButton = 0;
  int heldFrames = 0;
};

}  // namespace

SoakTally RunPanelSoak(const std::filesystem::path& folder, const SoakOptions& options) {
  auto soak = std::make_unique<PanelSoak>(folder, options);
  int status = soak->Run();
  EXPECT_EQ(status, 0) << "seed " << options.seed << ", frame " << soak->tally.frames;
  return soak->tally;
}

SoakOptions SoakOptionsFromEnvironment(int64_t frames, uint64_t seed) {
  SoakOptions o;
  o.frames = frames;
  o.seed = seed;
  if (const char* f = std::getenv("VETRA_SOAK_FRAMES")) o.frames = std::max<int64_t>(std::atoll(f), 1);
  if (const char* s = std::getenv("VETRA_SOAK_SEED")) o.seed = std::strtoull(s, nullptr, 10);
  return o;
}

std::string Describe(const SoakTally& t) {
  std::ostringstream out;
  out << t.frames << " frames in " << t.seconds << " s: " << t.leftClicks << " left and " << t.rightClicks
      << " right clicks, " << t.keys << " keys, " << t.placesShown << " places shown, " << t.mainMenuReturns
      << " returns to the main menu, " << t.musicSwitches << " music switches, " << t.confirmedLeaves
      << " confirmed leaves, history up to " << t.deepestHistory << "; settled heap "
      << t.blocksAfterWarmUp << " blocks " << t.heapAfterWarmUp << " bytes after the warm-up, "
      << t.blocksAtEnd << " blocks " << t.heapAtEnd << " bytes at the end; highest "
      << t.heapPeakInWarmUp << " in the warm-up, " << t.heapPeakAfter << " after it; page files shown:";
  for (const std::string& f : t.filesShown) out << " " << f;
  return out.str();
}
