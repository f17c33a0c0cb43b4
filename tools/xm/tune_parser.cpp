/*
 * Reads the tune description language into a TuneSong. The text is split into lines of words with
 * '#' comments removed. Unindented lines are statements; instrument, riff, pattern and order
 * statements open a block, and the indented lines that follow belong to it. CTuneParser keeps
 * state across lines: the open block, the names of instruments, riffs and patterns, and, for the
 * current pattern, each channel's next row, instrument and pan. Any problem throws TuneError with
 * a line number, and ParseTune turns that into a "file:line: message" string. Steps from channel
 * lines and riffs are expanded into Step lists, then written into the current pattern's cells.
 */
#include "xm/tune_parser.h"

#include <map>
#include <optional>
#include <vector>

#include "files/shown.h"
#include "lib/number.h"
#include "resource/resource.h"
#include "xm/synth.h"

namespace {

// A problem at a line of the text; caught at the top and turned into the
// error text.
struct TuneError {
  int line;
  std::string message;
};

// Declared noreturn, so callers use a checked value straight after "if (...) Fail(...)" without an
// else.
[[noreturn]] void Fail(int line, std::string message) { throw TuneError{line, std::move(message)}; }

// One row of one channel before the channel's instrument is known.
struct Step {
  std::uint8_t note = 0;
  std::uint8_t instrument = 0;  // 0: the channel's instrument, for notes
  // Holds the raw XM volume column byte, as set by Modifier (0x10 plus the level); 0 means no
  // volume.
  std::uint8_t volume = 0;
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

struct Line {
  int number = 0;
  // Decided from the first character after any comment is cut. A line holding only an indented
  // comment has no words and is dropped.
  bool indented = false;
  std::vector<std::string_view> words;
  // Spans from the first word to the last within the original text, so inner spacing is kept,
  // which the title statement relies on.
  std::string_view text;  // the line without its comment, trimmed
};

// '\r' counts as space, so text with CRLF line ends splits the same way as text with LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits the text into lines; '#' begins a comment where it begins a word,
// so that "c#4" stays a note.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  // The loop runs once even on empty text. Line numbers count every line, including dropped blank
  // and comment lines, so messages cite the true line.
  while (!text.empty() || number == 0) {
    const std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // "c#4" keeps its '#', while in "c4 #x" and "# x" the comment is cut.
      if (raw[i] == '#' && (i == 0 || IsSpace(raw[i - 1]))) {
        raw = raw.substr(0, i);
        break;
      }
    }
    Line line;
    line.number = number;
    line.indented = !raw.empty() && IsSpace(raw[0]);
    std::size_t i = 0;
    while (i < raw.size()) {
      while (i < raw.size() && IsSpace(raw[i])) ++i;
      const std::size_t start = i;
      while (i < raw.size() && !IsSpace(raw[i])) ++i;
      if (i > start) line.words.push_back(raw.substr(start, i - start));
    }
    // Lines without words are not stored.
    if (!line.words.empty()) {
      const char* first = line.words.front().data();
      const char* last = line.words.back().data() + line.words.back().size();
      line.text = std::string_view(first, static_cast<std::size_t>(last - first));
      lines.push_back(line);
    }
    if (end == std::string_view::npos) break;
  }
  return lines;
}

// Throws through Fail, with NumberProblem's message, when the text is not a whole number in
// low..high.
int IntIn(std::string_view text, int low, int high, int line, std::string_view what) {
  const std::optional<int> v = ReadWholeNumber(text, low, high);
  if (!v) Fail(line, NumberProblem(what, text, low, high));
  return *v;
}

bool IsName(std::string_view text) {
  // One to 22 characters: an ASCII letter first, then letters, digits or '_'.
  if (text.empty() || text.size() > 22) return false;
  const char c0 = text[0];
  if (!((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z'))) return false;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The effect column letters that XM uses.
int EffectNumber(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  static constexpr std::string_view LETTERS = "ABCDEFGHKLPRTX";
  if (LETTERS.find(c) == std::string_view::npos) return -1;
  return 10 + (c - 'A');
}

// Only uppercase hex digits are accepted.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Block { NONE, INSTRUMENT, RIFF, PATTERN, ORDER };

constexpr std::uint8_t XM_EFFECT_PORTA = 0x3;        // tone portamento
constexpr std::uint8_t XM_EFFECT_PORTA_SLIDE = 0x5;  // tone portamento and volume slide

class CTuneParser {
 public:
  explicit CTuneParser(TuneSong& target) : song(target) {}

  // An indented line extends the open block; any other line closes it and is read as a statement.
  // lastLine starts at 1 so that an empty text still reports a line. The final checks run only
  // after the last block is closed.
  void Run(std::string_view text) {
    const std::vector<Line> lines = SplitLines(text);
    int lastLine = 1;
    for (const Line& line : lines) {
      lastLine = line.number;
      if (line.indented && block != Block::NONE) {
        BlockLine(line);
      } else {
        EndBlock();
        Statement(line);
      }
    }
    EndBlock();
    if (song.instruments.empty()) Fail(lastLine, "the tune has no instrument");
    if (song.patterns.empty()) Fail(lastLine, "the tune has no pattern");
    if (song.orders.empty()) Fail(orderLine ? orderLine : lastLine, "the tune has no order list");
    // Fails when '|' is the last word of the order list, since restart then equals the number of
    // orders. For example, "order a b |" gives restart 2 with two orders.
    if (song.restart >= static_cast<int>(song.orders.size())) {
      Fail(orderLine, "'|' marks where the song loops back to, so a pattern must follow it");
    }
    // The module is one resource of the reader's; its samples are most of
    // it, and their sizes are known before any sound is made.
    std::size_t sampleBytes = 0;
    for (const TuneInstrument& inst : song.instruments) {
      // Sample bytes are frames times 1 or 2 bytes, from bits 8 or 16. The sum is checked after
      // each instrument, so the message names the instrument that crosses the limit.
      sampleBytes += SynthCostOf(inst.recipe).frames * static_cast<std::size_t>(inst.recipe.bits / 8);
      if (sampleBytes > static_cast<std::size_t>(RESOURCE_MAX_SIZE)) {
        Fail(inst.line, "with instrument '" + inst.name + "' the samples come to more than " +
                            std::to_string(RESOURCE_MAX_SIZE >> 20) +
                            " MiB, the most the reader takes for a module (shorter sounds: loop, time, length, "
                            "cycles, rate; or fewer instruments)");
      }
    }
  }

 private:
  void Statement(const Line& line) {
    const std::string_view key = line.words[0];
    const int n = line.number;
    const std::size_t args = line.words.size() - 1;
    // Returns the single argument, or fails when the statement has none or more than one.
    auto one = [&]() {
      if (args != 1) Fail(n, "'" + std::string(key) + "' wants one value");
      return line.words[1];
    };
    if (key == "title") {
      // The title is taken from the line's text rather than its words, so inner spaces survive.
      // One pair of surrounding quotes is removed before the 20-character limit is checked.
      std::string_view title = line.text.substr(key.size());
      while (!title.empty() && IsSpace(title.front())) title.remove_prefix(1);
      if (title.size() >= 2 && title.front() == '"' && title.back() == '"') title = title.substr(1, title.size() - 2);
      if (title.size() > 20) Fail(n, "the title is longer than 20 characters");
      song.title = std::string(title);
    } else if (key == "speed") {
      song.speed = IntIn(one(), 1, 31, n, "speed");
    } else if (key == "bpm") {
      song.bpm = IntIn(one(), 32, 255, n, "bpm");
    } else if (key == "channels") {
      // Must precede every pattern, because BeginPattern sizes each pattern and its per-channel
      // state by song.channels.
      if (!song.patterns.empty()) Fail(n, "'channels' must come before the first pattern");
      song.channels = IntIn(one(), 2, 32, n, "channels");
      if (song.channels % 2) Fail(n, "channels wants an even number");
    } else if (key == "rows") {
      // Sets the default for patterns begun later; patterns already begun keep their own row
      // count.
      song.rows = IntIn(one(), 1, 256, n, "rows");
    } else if (key == "instrument") {
      BeginInstrument(line);
    } else if (key == "riff") {
      BeginRiff(line);
    } else if (key == "pattern") {
      BeginPattern(line);
    } else if (key == "order") {
      // orderLine is 0 until an order statement appears, since real line numbers start at 1.
      if (orderLine) Fail(n, "the tune has a second order list (the first is at line " + std::to_string(orderLine) + ")");
      orderLine = n;
      block = Block::ORDER;
      // Pattern names may follow "order" on the same line, so reading starts at word 1.
      OrderWords(line, 1);
    } else if (line.indented) {
      Fail(n, "an indented line outside an instrument, riff, pattern or order list");
    } else {
      Fail(n, "unknown statement '" + std::string(key) +
                  "' (title, speed, bpm, channels, rows, instrument, riff, pattern, order)");
    }
  }

  void BlockLine(const Line& line) {
    switch (block) {
      case Block::INSTRUMENT:
        InstrumentLine(line);
        break;
      case Block::RIFF:
        // Each word of a riff line appends its steps to the riff being built.
        for (std::string_view word : line.words) Token(word, line.number, riffSteps);
        break;
      case Block::PATTERN:
        ChannelLine(line);
        break;
      case Block::ORDER:
        OrderWords(line, 0);
        break;
      case Block::NONE:
        break;
    }
  }

  void EndBlock() {
    if (block == Block::INSTRUMENT) {
      const TuneInstrument& inst = song.instruments.back();
      if (!hasSynth) Fail(inst.line, "instrument '" + inst.name + "' has no synth line");
    } else if (block == Block::RIFF) {
      // The riff is stored under its name only when its block closes, so while it is open its own
      // name is not found; Riff() reports that case as a riff that uses itself.
      riffs[riffName] = std::move(riffSteps);
      riffSteps.clear();
    }
    block = Block::NONE;
  }

  // Names of instruments and riffs share one space, since both stand as
  // words in a channel's steps.
  void CheckNewName(std::string_view name, int line) {
    if (!IsName(name)) {
      Fail(line, "'" + std::string(name) + "' is not a name (a letter, then letters, digits or _, at most 22)");
    }
    // Item() tries notes and "off" before instrument names, so a name such as "a4" or "Bb2" could
    // never be reached as an instrument or riff.
    if (ParseNoteName(name) || name == "off") Fail(line, "the name '" + std::string(name) + "' reads as a note");
    // Instrument and riff names share one space; pattern names are kept apart because they appear
    // only in order lists.
    if (instrumentIndex.count(std::string(name)) || riffs.count(std::string(name))) {
      Fail(line, "'" + std::string(name) + "' is already defined");
    }
  }

  void BeginInstrument(const Line& line) {
    if (line.words.size() != 2) Fail(line.number, "'instrument' wants a name");
    CheckNewName(line.words[1], line.number);
    if (song.instruments.size() >= static_cast<std::size_t>(XM_MAX_INSTRUMENTS)) {
      Fail(line.number, "more than 128 instruments");
    }
    TuneInstrument inst;
    inst.name = std::string(line.words[1]);
    inst.line = line.number;
    song.instruments.push_back(inst);
    // The index is the instrument's 1-based position, the number written into pattern cells.
    instrumentIndex[inst.name] = static_cast<int>(song.instruments.size());
    hasSynth = false;
    block = Block::INSTRUMENT;
  }

  void InstrumentLine(const Line& line) {
    // Every line of an instrument block edits the instrument added last, the one BeginInstrument
    // pushed.
    TuneInstrument& inst = song.instruments.back();
    const std::string_view key = line.words[0];
    const int n = line.number;
    const std::size_t args = line.words.size() - 1;
    if (key == "synth") {
      if (args < 1) Fail(n, "'synth' wants a kind such as saw, fm or kick");
      if (hasSynth) Fail(n, "instrument '" + inst.name + "' has a second synth line");
      std::vector<SynthParam> params;
      // Word 1 is the kind and the parameters start at word 2. Each parameter is split at its
      // first '='; "=5" is rejected here, while an empty value is left for ParseSynthRecipe to
      // judge.
      for (std::size_t i = 2; i < line.words.size(); ++i) {
        const std::string_view word = line.words[i];
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos || eq == 0) Fail(n, "'" + std::string(word) + "' is not name=value");
        params.emplace_back(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
      }
      if (std::string e = ParseSynthRecipe(line.words[1], params, inst.recipe); !e.empty()) Fail(n, e);
      hasSynth = true;
    } else if (key == "volume" && args == 1) {
      inst.volume = IntIn(line.words[1], 0, 64, n, "volume");
    } else if (key == "pan" && args == 1) {
      inst.pan = IntIn(line.words[1], 0, 255, n, "pan");
    } else if (key == "fadeout" && args == 1) {
      inst.fadeout = IntIn(line.words[1], 0, 4095, n, "fadeout");
    } else if (key == "envelope") {
      Envelope(line, inst.envelope);
    } else if (key == "vibrato") {
      Vibrato(line, inst.vibrato);
    } else if (key == "volume" || key == "pan" || key == "fadeout") {
      Fail(n, "'" + std::string(key) + "' wants one value");
    } else {
      Fail(n, "unknown instrument line '" + std::string(key) + "' (synth, volume, pan, envelope, fadeout, vibrato)");
    }
  }

  // envelope TICK:LEVEL ... [sustain=TICK] [loop=TICK-TICK]
  void Envelope(const Line& line, XmEnvelope& envelope) {
    const int n = line.number;
    // Reset first, so a second envelope line replaces the first. sustain and loop name ticks,
    // which become point indices only after every point is read, so they may appear before the
    // points. With "0:64 10:32 40:0 sustain=10", sustain is index 1.
    envelope = XmEnvelope{};
    std::optional<int> sustainTick, loopFrom, loopTo;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      const std::string_view word = line.words[i];
      if (word.starts_with("sustain=")) {
        sustainTick = IntIn(word.substr(8), 0, 65535, n, "sustain");
      } else if (word.starts_with("loop=")) {
        const std::string_view range = word.substr(5);
        const std::size_t dash = range.find('-');
        if (dash == std::string_view::npos) Fail(n, "loop wants TICK-TICK, such as loop=10-40");
        loopFrom = IntIn(range.substr(0, dash), 0, 65535, n, "loop");
        loopTo = IntIn(range.substr(dash + 1), 0, 65535, n, "loop");
      } else {
        const std::size_t colon = word.find(':');
        if (colon == std::string_view::npos) Fail(n, "'" + std::string(word) + "' is not an envelope point TICK:LEVEL");
        XmEnvelopePoint point;
        point.tick = static_cast<std::uint16_t>(IntIn(word.substr(0, colon), 0, 65535, n, "an envelope tick"));
        point.value = static_cast<std::uint8_t>(IntIn(word.substr(colon + 1), 0, 64, n, "an envelope level"));
        // The first point must sit at tick 0, and each later tick must be strictly greater than
        // the one before it.
        if (envelope.points.empty() && point.tick != 0) Fail(n, "the envelope's first point must be at tick 0");
        if (!envelope.points.empty() && point.tick <= envelope.points.back().tick) {
          Fail(n, "the envelope's ticks must increase");
        }
        envelope.points.push_back(point);
      }
    }
    if (envelope.points.size() > static_cast<std::size_t>(XM_MAX_ENVELOPE_POINTS)) {
      Fail(n, "an envelope has at most 12 points");
    }
    if (envelope.points.empty()) Fail(n, "the envelope has no points");
    // Fails when no point has exactly that tick; since Fail never returns, the lambda needs no
    // final return.
    auto pointAt = [&](int tick, std::string_view what) {
      for (std::size_t p = 0; p < envelope.points.size(); ++p) {
        if (envelope.points[p].tick == tick) return static_cast<int>(p);
      }
      Fail(n, std::string(what) + " tick " + std::to_string(tick) + " is not a point of the envelope");
    };
    if (sustainTick) envelope.sustain = pointAt(*sustainTick, "the sustain");
    if (loopFrom) {
      envelope.loopStart = pointAt(*loopFrom, "the loop's");
      // loopTo is always set together with loopFrom, because both come from the same loop= word.
      envelope.loopEnd = pointAt(*loopTo, "the loop's");
      // A loop may start and end on the same point.
      if (envelope.loopStart > envelope.loopEnd) Fail(n, "the loop ends before it starts");
    }
  }

  // vibrato WAVE depth=D rate=R sweep=S
  void Vibrato(const Line& line, XmVibrato& vibrato) {
    const int n = line.number;
    if (line.words.size() < 2) Fail(n, "'vibrato' wants a wave: sine, square, rampdown or rampup");
    const std::string_view wave = line.words[1];
    if (wave == "sine") {
      vibrato.wave = XM_VIBRATO_SINE;
    } else if (wave == "square") {
      vibrato.wave = XM_VIBRATO_SQUARE;
    } else if (wave == "rampdown") {
      vibrato.wave = XM_VIBRATO_RAMP_DOWN;
    } else if (wave == "rampup") {
      vibrato.wave = XM_VIBRATO_RAMP_UP;
    } else {
      Fail(n, "'vibrato' wants a wave: sine, square, rampdown or rampup");
    }
    // Settings left out keep their earlier values, because the vibrato is not reset as the
    // envelope is.
    for (std::size_t i = 2; i < line.words.size(); ++i) {
      const std::string_view word = line.words[i];
      if (word.starts_with("depth=")) {
        vibrato.depth = static_cast<std::uint8_t>(IntIn(word.substr(6), 0, 15, n, "depth"));
      } else if (word.starts_with("rate=")) {
        vibrato.rate = static_cast<std::uint8_t>(IntIn(word.substr(5), 0, 63, n, "rate"));
      } else if (word.starts_with("sweep=")) {
        vibrato.sweep = static_cast<std::uint8_t>(IntIn(word.substr(6), 0, 255, n, "sweep"));
      } else {
        Fail(n, "'" + std::string(word) + "' is not depth=, rate= or sweep=");
      }
    }
  }

  void BeginRiff(const Line& line) {
    if (line.words.size() < 2) Fail(line.number, "'riff' wants a name");
    CheckNewName(line.words[1], line.number);
    riffName = std::string(line.words[1]);
    riffSteps.clear();
    block = Block::RIFF;
    // Steps may start on the riff's own line after its name.
    for (std::size_t i = 2; i < line.words.size(); ++i) Token(line.words[i], line.number, riffSteps);
  }

  void BeginPattern(const Line& line) {
    const int n = line.number;
    // Pattern names are checked only against other patterns, not against notes or instruments.
    if (line.words.size() < 2 || line.words.size() > 3) Fail(n, "'pattern' wants a name and, if it is not the default, a row count");
    const std::string name(line.words[1]);
    if (!IsName(name)) Fail(n, "'" + name + "' is not a name (a letter, then letters, digits or _, at most 22)");
    if (patternIndex.count(name)) Fail(n, "pattern '" + name + "' is already defined");
    if (song.patterns.size() >= static_cast<std::size_t>(XM_MAX_PATTERNS)) Fail(n, "more than 256 patterns");
    // A third word overrides the song's current default row count.
    patternRows = line.words.size() == 3 ? IntIn(line.words[2], 1, 256, n, "rows") : song.rows;
    // The 0-based index is the value stored in order list entries.
    patternIndex[name] = static_cast<int>(song.patterns.size());
    song.patternNames.push_back(name);
    song.patterns.emplace_back(patternRows, song.channels);
    // Per-channel state starts afresh with each pattern: no rows written, no instrument, and the
    // sample's own pan (-1).
    channelRows.assign(static_cast<std::size_t>(song.channels), 0);
    channelInstrument.assign(static_cast<std::size_t>(song.channels), 0);
    channelPan.assign(static_cast<std::size_t>(song.channels), -1);
    block = Block::PATTERN;
  }

  // CHANNEL [INSTRUMENT] [pan=P]: steps...
  void ChannelLine(const Line& line) {
    const int n = line.number;
    // The head is everything before the line's first colon; without a colon, the head is the whole
    // text and the line is rejected.
    const std::string_view head = line.text.substr(0, line.text.find(':'));
    if (head.size() == line.text.size()) Fail(n, "a pattern line is 'CHANNEL [INSTRUMENT] [pan=P]: steps'");
    const std::string_view rest = line.text.substr(head.size() + 1);
    // The words before the colon (the last may end in it).
    const char* headEnd = head.data() + head.size();
    std::vector<std::string_view> words;
    for (std::string_view word : line.words) {
      if (word.data() >= headEnd) break;
      words.push_back(word.substr(0, static_cast<std::size_t>(headEnd - word.data())));
    }
    if (words.empty()) Fail(n, "a pattern line is 'CHANNEL [INSTRUMENT] [pan=P]: steps'");
    // Channels are numbered from 1 in the text and stored from 0.
    const int channel = IntIn(words[0], 1, song.channels, n, "the channel");
    const std::size_t c = static_cast<std::size_t>(channel - 1);
    for (std::size_t w = 1; w < words.size(); ++w) {
      if (words[w].starts_with("pan=")) {
        channelPan[c] = IntIn(words[w].substr(4), 0, 255, n, "pan");
        continue;
      }
      const auto it = instrumentIndex.find(std::string(words[w]));
      // The instrument name is accepted only as the first word after the channel. The instrument
      // and pan persist for later lines of the same channel in this pattern.
      if (w > 1 || it == instrumentIndex.end()) Fail(n, "unknown instrument '" + std::string(words[w]) + "'");
      channelInstrument[c] = static_cast<std::uint8_t>(it->second);
    }
    // Steps come from the text after the colon, not from the line's words, because a step may
    // share a word with the colon.
    std::vector<Step> steps;
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && IsSpace(rest[i])) ++i;
      const std::size_t start = i;
      while (i < rest.size() && !IsSpace(rest[i])) ++i;
      if (i > start) Token(rest.substr(start, i - start), n, steps);
    }
    XmPattern& pattern = song.patterns.back();
    for (const Step& step : steps) {
      // Each channel line continues at the channel's next free row, so "1: c4 ." followed by "1:
      // e4" fills rows 0, 1 and 2. Rows never written keep the pattern's initial cells.
      if (channelRows[c] >= pattern.rows) {
        Fail(n, "channel " + std::to_string(channel) + " runs past the pattern's " + std::to_string(pattern.rows) + " rows");
      }
      XmCell& cell = pattern.At(channelRows[c]++, channel - 1, song.channels);
      cell.note = step.note;
      cell.instrument = step.instrument;
      // A note with tone portamento is where the playing note glides to,
      // not a new note: it takes no instrument, which would restart it.
      const bool glide = step.effect == XM_EFFECT_PORTA || step.effect == XM_EFFECT_PORTA_SLIDE;
      // Only real notes without their own instrument and without a glide take the channel's
      // instrument; '.', note-offs and gliding notes do not.
      if (step.note >= 1 && step.note <= XM_NOTES && step.instrument == 0 && !glide) {
        if (channelInstrument[c] == 0) Fail(n, "channel " + std::to_string(channel) + " plays a note but has no instrument");
        cell.instrument = channelInstrument[c];
      }
      cell.volume = step.volume;
      cell.effect = step.effect;
      cell.param = step.param;
      // A channel's pan is set again with every note, since a note resets
      // the channel to its sample's panning.
      if (channelPan[c] >= 0 && cell.instrument != 0 && cell.effect == 0 && cell.param == 0) {
        cell.effect = 0x8;
        cell.param = static_cast<std::uint8_t>(channelPan[c]);
      }
    }
  }

  void OrderWords(const Line& line, std::size_t from) {
    for (std::size_t i = from; i < line.words.size(); ++i) {
      const std::string_view word = line.words[i];
      // restart records how many orders came before the '|'. In "order intro | verse chorus" it is
      // 1.
      if (word == "|") {
        if (restartMarked) Fail(line.number, "the order list has a second '|'");
        restartMarked = true;
        song.restart = static_cast<int>(song.orders.size());
        continue;
      }
      // Patterns are looked up as the list is read, so the order list can name only patterns
      // defined above it.
      const auto it = patternIndex.find(std::string(word));
      if (it == patternIndex.end()) Fail(line.number, "unknown pattern '" + std::string(word) + "' in the order list");
      if (song.orders.size() >= static_cast<std::size_t>(XM_MAX_ORDERS)) Fail(line.number, "more than 256 orders");
      song.orders.push_back(static_cast<std::uint8_t>(it->second));
    }
  }

  // A step word: ITEM or ITEM*COUNT, where ITEM is '.', 'off', a note, an
  // instrument's name (its root note), any of those followed by /vNN and
  // /EFFECT parts, or a riff's name, transposed by +N or -N semitones.
  void Token(std::string_view word, int line, std::vector<Step>& out) {
    int count = 1;
    // The count follows the last '*'. "c4*4" gives four steps, and a riff word with *2 repeats its
    // whole expansion twice.
    const std::size_t star = word.rfind('*');
    if (star != std::string_view::npos) {
      count = IntIn(word.substr(star + 1), 1, 256, line, "a repeat count");
      word = word.substr(0, star);
    }
    std::vector<Step> item;
    Item(word, line, item);
    for (int i = 0; i < count; ++i) out.insert(out.end(), item.begin(), item.end());
    // The 4096 limit applies to everything gathered so far for the riff or channel line, not just
    // to this word.
    if (out.size() > 4096) Fail(line, "a riff or channel line of more than 4096 steps");
  }

  void Item(std::string_view word, int line, std::vector<Step>& out) {
    const std::size_t slash = word.find('/');
    // The head is the part before the first '/'. It is tried as '.', then "off", then a note, then
    // an instrument, and last as a riff.
    const std::string_view head = word.substr(0, slash);
    if (head.empty()) Fail(line, "'" + std::string(word) + "' has no note before its '/'");
    Step step;
    if (head == ".") {
    } else if (head == "off") {
      step.note = XM_NOTE_OFF;
    } else if (const int note = ParseNoteName(head)) {
      step.note = static_cast<std::uint8_t>(note);
    } else if (const auto inst = instrumentIndex.find(std::string(head)); inst != instrumentIndex.end()) {
      // An instrument's name plays its recipe's root note with that instrument set explicitly.
      step.note = static_cast<std::uint8_t>(song.instruments[static_cast<std::size_t>(inst->second - 1)].recipe.root);
      step.instrument = static_cast<std::uint8_t>(inst->second);
    } else {
      // A riff: its parts apply to each of its notes.
      const std::size_t first = out.size();
      Riff(head, line, out);
      for (std::size_t i = first; i < out.size(); ++i) {
        // A riff word's modifiers apply to each expanded step except empty ones, whose note is 0.
        if (out[i].note != 0) Modifiers(word, slash, line, out[i]);
      }
      return;
    }
    Modifiers(word, slash, line, step);
    out.push_back(step);
  }

  void Modifiers(std::string_view word, std::size_t slash, int line, Step& step) {
    // Each '/'-separated part goes to Modifier; an empty part, as in "c4//v10", fails there.
    std::string_view mods = slash == std::string_view::npos ? std::string_view() : word.substr(slash + 1);
    while (!mods.empty()) {
      const std::size_t next = mods.find('/');
      Modifier(mods.substr(0, next), line, step);
      mods = next == std::string_view::npos ? std::string_view() : mods.substr(next + 1);
    }
  }

  // vNN sets the volume column (0..64); three characters such as A04 or
  // 037 set the effect column.
  void Modifier(std::string_view mod, int line, Step& step) {
    if (mod.size() >= 2 && mod[0] == 'v') {
      // The volume column stores 0x10 plus the level, so v32 becomes 0x30. A second vNN replaces
      // the first.
      step.volume = static_cast<std::uint8_t>(0x10 + IntIn(mod.substr(1), 0, 64, line, "a volume"));
      return;
    }
    if (mod.size() == 3) {
      const int effect = EffectNumber(mod[0]);
      const int hi = HexDigit(mod[1]);
      const int lo = HexDigit(mod[2]);
      if (effect >= 0 && hi >= 0 && lo >= 0) {
        // A step whose effect and parameter are both 0 counts as having no effect, so "000"
        // followed by "A04" is accepted.
        if (step.effect != 0 || step.param != 0) Fail(line, "a step has a second effect '" + std::string(mod) + "'");
        step.effect = static_cast<std::uint8_t>(effect);
        // The two hex digits form the parameter byte: "A04" gives effect 10 with parameter 0x04.
        step.param = static_cast<std::uint8_t>(hi * 16 + lo);
        return;
      }
    }
    Fail(line, "'" + std::string(mod) + "' is neither a volume (v0..v64) nor an effect such as A04");
  }

  void Riff(std::string_view word, int line, std::vector<Step>& out) {
    int transpose = 0;
    std::string_view name = word;
    // Names cannot contain '+' or '-', so the first of either starts the transposition, as in
    // "bass+12" or "bass-3".
    const std::size_t sign = word.find_first_of("+-");
    if (sign != std::string_view::npos) {
      name = word.substr(0, sign);
      const int amount = IntIn(word.substr(sign + 1), 0, 95, line, "a transposition");
      transpose = word[sign] == '-' ? -amount : amount;
    }
    const auto it = riffs.find(std::string(name));
    if (it == riffs.end()) {
      if (name == riffName && block == Block::RIFF) Fail(line, "riff '" + std::string(name) + "' uses itself");
      Fail(line, "'" + std::string(word) + "' is not a note, an instrument or a riff");
    }
    for (Step step : it->second) {
      // Only notes without their own instrument move, so note-offs and instrument-name steps keep
      // their pitch; a note pushed outside 1..XM_NOTES fails.
      if (step.note >= 1 && step.note <= XM_NOTES && step.instrument == 0) {
        const int note = step.note + transpose;
        if (note < 1 || note > XM_NOTES) Fail(line, "'" + std::string(word) + "' moves a note outside C-0..B-7");
        step.note = static_cast<std::uint8_t>(note);
      }
      out.push_back(step);
    }
  }

  TuneSong& song;
  Block block = Block::NONE;
  bool hasSynth = false;
  std::map<std::string, int> instrumentIndex;  // 1-based
  std::map<std::string, std::vector<Step>> riffs;
  std::map<std::string, int> patternIndex;
  std::string riffName;
  std::vector<Step> riffSteps;
  // Replaced by each pattern statement, from its third word or from song.rows.
  int patternRows = 64;
  std::vector<int> channelRows;
  std::vector<std::uint8_t> channelInstrument;
  std::vector<int> channelPan;  // -1: the sample's own
  // Line of the order statement, used for order list messages; 0 until one is seen.
  int orderLine = 0;
  bool restartMarked = false;
};

}  // namespace

int ParseTune(std::string_view text, std::string_view fileName, TuneSong& song, std::string& error) {
  // The parse builds a local song, so the caller's song is replaced only when the whole text
  // succeeds.
  TuneSong parsed;
  try {
    CTuneParser parser(parsed);
    parser.Run(text);
  } catch (const TuneError& e) {
    // Words of the text are quoted in the message: shown escaped, so that
    // it stays one line.
    error = Shown(std::string_view(std::string(fileName) + ":" + std::to_string(e.line) + ": " + e.message));
    return 0;
  }
  song = std::move(parsed);
  error.clear();
  return 1;
}
