// What the fuzz targets share: one headless machine per process whose DOS
// current directory is a folder of its own, files written there only when
// their bytes change, runs that end like the program ends, and the split of
// one input into several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class HeadlessHost;
class Machine;

// Sections of one input are separated by this marker.
inline constexpr std::string_view FUZZ_CUT = "<<cut>>";

// The input's bytes up to each marker, then the rest: n markers give n + 1
// sections (the last may be empty).
std::vector<std::span<const uint8_t>> SplitInput(std::span<const uint8_t> input);
// The sections joined with the marker: what SplitInput takes apart.
std::vector<uint8_t> JoinSections(const std::vector<std::vector<uint8_t>>& sections);

class FuzzWorld {
 public:
  // The process's world, made on first use.
  static FuzzWorld& Get();
  ~FuzzWorld();

  // Makes `relative` (for example "data/font1.tdf") hold `bytes`; writes
  // only when they differ from what it held last. No bytes: no file.
  void Put(const std::string& relative, std::span<const uint8_t> bytes);
  // Runs `body` as the program's entry: a resource that cannot be had ends
  // the process, and that end comes back here as the status. What the
  // program printed is dropped.
  int Run(const std::function<void()>& body);

  Machine& M();
  // The machine's host: its terminal is not interactive, and its audio
  // output plays to nobody unless pulled.
  HeadlessHost& Host() { return *host; }
  const std::filesystem::path& Folder() const { return folder; }

 private:
  FuzzWorld();
  std::filesystem::path folder;
  std::unique_ptr<Machine> machine;
  HeadlessHost* host = nullptr;
  std::map<std::string, std::vector<uint8_t>> written;
};

// Reads every byte of `bytes` so that the sanitizer sees an access past a
// block's end; the result only keeps the reads from being optimised away.
uint32_t Touch(std::span<const uint8_t> bytes);

// Little-endian fields of the fixed header at the start of an input; zero
// past its end.
int32_t HeaderInt32(std::span<const uint8_t> input, size_t at);
uint8_t HeaderByte(std::span<const uint8_t> input, size_t at);

// Small valid fonts for the page view: data/font1.tdf ... data/font5.tds,
// font 1 with all 256 glyphs, the others with the 96 from space on.
std::vector<uint8_t> FixtureGlyphs(int font);
std::vector<uint8_t> FixtureWidths(int font);
void PutFixtureFonts(FuzzWorld& world);
// A small valid picture: 30 x 20, a frame of key colour 0 round a fill.
std::vector<uint8_t> FixturePictureBytes();
