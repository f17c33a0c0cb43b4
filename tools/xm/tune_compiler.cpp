/*
 * Turns a parsed TuneSong into XM module data and then into bytes. CompileTune copies the song's
 * settings, order list and patterns, and gives each tune instrument a single sample synthesised
 * from its recipe, with volume, pan, envelope, vibrato and fadeout attached. Instruments keep
 * their order, so the 1-based numbers written into pattern cells still match. BuildTune chains
 * ParseTune, CompileTune and WriteXm.
 */
#include "xm/tune_compiler.h"

#include "files/shown.h"
#include "resource/resource.h"
#include "xm/synth.h"
#include "xm/tune_parser.h"
#include "xm/xm_writer.h"

XmModuleData CompileTune(const TuneSong& song) {
  XmModuleData module;
  module.name = song.title;
  module.channels = song.channels;
  module.speed = song.speed;
  module.bpm = song.bpm;
  module.linearFrequencies = true;
  module.orders = song.orders;
  module.restart = song.restart;
  module.patterns = song.patterns;
  for (const TuneInstrument& tuneInst : song.instruments) {
    XmInstrument inst;
    inst.name = tuneInst.name;
    XmSample sample = MakeXmSample(Synthesize(tuneInst.recipe), tuneInst.recipe.bits, tuneInst.name);
    sample.volume = static_cast<std::uint8_t>(tuneInst.volume);
    sample.panning = static_cast<std::uint8_t>(tuneInst.pan);
    inst.samples.push_back(std::move(sample));
    inst.volumeEnvelope = tuneInst.envelope;
    inst.vibrato = tuneInst.vibrato;
    inst.fadeout = static_cast<std::uint16_t>(tuneInst.fadeout);
    module.instruments.push_back(std::move(inst));
  }
  return module;
}

int BuildTune(std::string_view text, std::string_view fileName, std::vector<std::uint8_t>& bytes, std::string& error) {
  TuneSong song;
  if (!ParseTune(text, fileName, song, error)) return 0;
  if (!WriteXm(CompileTune(song), bytes, error)) {
    error = Shown(fileName) + ": " + error;
    return 0;
  }
  // The parser limited sample sizes before anything was synthesised; this check covers the
  // complete written module. On failure the bytes are cleared so none are returned.
  if (bytes.size() > static_cast<std::size_t>(RESOURCE_MAX_SIZE)) {
    error = Shown(fileName) + ": the module comes to " + std::to_string(bytes.size()) + " bytes, more than the " +
            std::to_string(RESOURCE_MAX_SIZE >> 20) + " MiB the reader takes for a module";
    bytes.clear();
    return 0;
  }
  return 1;
}
