/*
 * Checks an in-memory XM module and turns it into the bytes of an XM file. WriteXm first runs
 * CheckXm, which walks the song settings, order list and patterns, then each instrument through
 * CheckInstrument, CheckEnvelope and CheckSample, and returns the first problem as text. Nothing
 * is written unless that text is empty. The writer then appends the header with a fixed 256-entry
 * order table, every pattern with its cells packed, and every instrument with all its sample
 * headers followed by all their delta-coded data. Pattern and instrument writers patch or pad
 * their output so that each size stored in a header matches the bytes that follow.
 */
#include "xm/xm_writer.h"

#include <string_view>

#include "format/xm_header.h"
#include "xm/le_store.h"

namespace {

constexpr unsigned XM_VERSION = 0x0104;
// 276 is the 4-byte size field, eight 2-byte fields (order count through BPM) and the 256-byte
// order table: 4 + 16 + 256.
constexpr std::uint32_t XM_HEADER_SIZE = 276;          // counted from its own field
// 9 is the 4-byte size, the 1-byte packing type, the 2-byte row count and the 2-byte packed size.
constexpr std::uint32_t XM_PATTERN_HEADER_SIZE = 9;
// 263 is the 29 bytes below, 4 for the sample header size, 96 keymap bytes, 2 x 48 envelope point
// bytes, 14 bytes of counts, indices, types and vibrato, and 2 for fadeout (241 in all), padded
// with 22 reserved zero bytes.
constexpr std::uint32_t XM_INSTRUMENT_HEADER_SIZE = 263;
// 29 is the 4-byte size, the 22-byte name, the type byte and the 2-byte sample count.
constexpr std::uint32_t XM_INSTRUMENT_HEADER_EMPTY = 29;  // no samples: name and count only
// 40 is three 4-byte lengths, six 1-byte fields and the 22-byte name.
constexpr std::uint32_t XM_SAMPLE_HEADER_SIZE = 40;

// Bits of a packed cell's leading byte: which of the five fields follow.
constexpr std::uint8_t PACK_FLAG = 0x80;
constexpr std::uint8_t PACK_NOTE = 0x01;
constexpr std::uint8_t PACK_INSTRUMENT = 0x02;
constexpr std::uint8_t PACK_VOLUME = 0x04;
constexpr std::uint8_t PACK_EFFECT = 0x08;
constexpr std::uint8_t PACK_PARAM = 0x10;

constexpr std::uint8_t ENVELOPE_ON = 1;
constexpr std::uint8_t ENVELOPE_SUSTAIN = 2;
constexpr std::uint8_t ENVELOPE_LOOP = 4;
// Shares the sample type byte with the XmLoop value (0..2), so the bits never overlap.
constexpr std::uint8_t SAMPLE_16BIT = 0x10;

// Returns an empty string when the envelope is usable, otherwise a message that begins with
// `what`. Points at ticks 0, 10, 10 fail on the third point.
std::string CheckEnvelope(const XmEnvelope& envelope, std::string_view what) {
  const auto& points = envelope.points;
  if (points.size() > static_cast<std::size_t>(XM_MAX_ENVELOPE_POINTS)) {
    return std::string(what) + " has more than 12 points";
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].value > 64) return std::string(what) + " has a value above 64";
    if (i == 0 && points[i].tick != 0) return std::string(what) + " does not start at tick 0";
    if (i > 0 && points[i].tick <= points[i - 1].tick) {
      return std::string(what) + " has ticks that do not increase";
    }
  }
  const int count = static_cast<int>(points.size());
  // Sustain -1 passes because -1 < count. An envelope with no points and sustain 0 fails, since 0
  // >= 0.
  if (envelope.sustain >= count) return std::string(what) + " has its sustain point past its last point";
  // Both loop ends must be set or both be -1. Equal start and end is allowed, which loops a single
  // point.
  if ((envelope.loopStart >= 0) != (envelope.loopEnd >= 0) || envelope.loopEnd >= count ||
      envelope.loopStart > envelope.loopEnd) {
    return std::string(what) + " has a bad loop";
  }
  return {};
}

// Loop fields count frames here; they are converted to bytes only when the header is written.
std::string CheckSample(const XmSample& sample) {
  for (std::int16_t v : sample.data) {
    if (!sample.sixteenBit && (v < -128 || v > 127)) return "an 8-bit sample holds a value outside -128..127";
  }
  if (sample.volume > 64) return "a sample volume is above 64";
  // Caps the frame count so that doubling it for a 16-bit sample (0x7FFFFFFE) still fits the
  // 32-bit length field.
  if (sample.data.size() > 0x3FFFFFFFu) return "a sample is too long";
  if (sample.loop != XM_LOOP_NONE) {
    if (sample.loopLength == 0) return "a sample loop is empty";
    // Checking loopStart first keeps data.size() - loopStart from wrapping. With 100 frames and
    // start 90, a length of 10 passes and 11 fails.
    if (sample.loopStart > sample.data.size() || sample.loopLength > sample.data.size() - sample.loopStart) {
      return "a sample loop ends past the sample's end";
    }
  }
  return {};
}

// Messages start with a verb or "a sample" because CheckXm prefixes them with "instrument N ". The
// keymap check is skipped when there are no samples, since only the name and count are written
// then.
std::string CheckInstrument(const XmInstrument& instrument) {
  if (instrument.samples.size() > static_cast<std::size_t>(XM_MAX_SAMPLES)) return "has more than 16 samples";
  for (std::uint8_t s : instrument.keymap) {
    if (!instrument.samples.empty() && s >= instrument.samples.size()) return "maps a note to a missing sample";
  }
  if (std::string e = CheckEnvelope(instrument.volumeEnvelope, "volume envelope"); !e.empty()) return e;
  if (std::string e = CheckEnvelope(instrument.panningEnvelope, "panning envelope"); !e.empty()) return e;
  if (instrument.vibrato.depth > 15 || instrument.vibrato.rate > 63) return "has vibrato out of range";
  if (instrument.fadeout > 0xFFF) return "has a fadeout above 0xFFF";
  for (const XmSample& sample : instrument.samples) {
    if (std::string e = CheckSample(sample); !e.empty()) return e;
  }
  return {};
}

// Always writes 12 slots (48 bytes), zero-filled past the last point. CheckEnvelope keeps the
// point count at 12 or fewer.
void PutEnvelopePoints(std::vector<std::uint8_t>& out, const XmEnvelope& envelope) {
  for (int i = 0; i < XM_MAX_ENVELOPE_POINTS; ++i) {
    const bool used = i < static_cast<int>(envelope.points.size());
    PutU16(out, used ? envelope.points[static_cast<std::size_t>(i)].tick : 0);
    PutU16(out, used ? envelope.points[static_cast<std::size_t>(i)].value : 0);
  }
}

std::uint8_t EnvelopeType(const XmEnvelope& envelope) {
  // An envelope with no points gets type 0 (off), whatever its sustain and loop say.
  if (envelope.points.empty()) return 0;
  std::uint8_t type = ENVELOPE_ON;
  if (envelope.sustain >= 0) type |= ENVELOPE_SUSTAIN;
  if (envelope.loopStart >= 0) type |= ENVELOPE_LOOP;
  return type;
}

// An index of -1 is stored as 0; the type bits from EnvelopeType tell whether the index is used.
std::uint8_t PointOrZero(int index) { return index >= 0 ? static_cast<std::uint8_t>(index) : 0; }

void PutHeader(std::vector<std::uint8_t>& out, const XmModuleData& module) {
  PutText(out, xm::SIGNATURE, xm::SIGNATURE.size());
  PutText(out, module.name, 20);
  PutU8(out, xm::MARKER);
  PutText(out, module.tracker, 20);
  PutU16(out, XM_VERSION);
  PutU32(out, XM_HEADER_SIZE);
  // These casts rely on CheckXm having bounded every count and setting to fit 16 bits.
  PutU16(out, static_cast<unsigned>(module.orders.size()));
  PutU16(out, static_cast<unsigned>(module.restart));
  PutU16(out, static_cast<unsigned>(module.channels));
  PutU16(out, static_cast<unsigned>(module.patterns.size()));
  PutU16(out, static_cast<unsigned>(module.instruments.size()));
  PutU16(out, module.linearFrequencies ? 1 : 0);
  PutU16(out, static_cast<unsigned>(module.speed));
  PutU16(out, static_cast<unsigned>(module.bpm));
  for (int i = 0; i < XM_MAX_ORDERS; ++i) {
    PutU8(out, i < static_cast<int>(module.orders.size()) ? module.orders[static_cast<std::size_t>(i)] : 0);
  }
}

// A cell with all five fields is stored as they are; any other as a
// leading byte naming the fields that follow.
void PutCell(std::vector<std::uint8_t>& out, const XmCell& cell) {
  // A field equal to 0 is left out. A cell with note 49 and instrument 1 gives mask 0x03 and is
  // written as 0x83, 49, 1. An empty cell is the single byte 0x80.
  std::uint8_t mask = 0;
  if (cell.note != 0) mask |= PACK_NOTE;
  if (cell.instrument != 0) mask |= PACK_INSTRUMENT;
  if (cell.volume != 0) mask |= PACK_VOLUME;
  if (cell.effect != 0) mask |= PACK_EFFECT;
  if (cell.param != 0) mask |= PACK_PARAM;
  // Packing would add a byte here. The plain form starts with a note of 97 or less, so its top bit
  // is clear and cannot be taken for a leading byte.
  if (mask == (PACK_NOTE | PACK_INSTRUMENT | PACK_VOLUME | PACK_EFFECT | PACK_PARAM)) {
    PutU8(out, cell.note);
    PutU8(out, cell.instrument);
    PutU8(out, cell.volume);
    PutU8(out, cell.effect);
    PutU8(out, cell.param);
    return;
  }
  PutU8(out, PACK_FLAG | mask);
  if (mask & PACK_NOTE) PutU8(out, cell.note);
  if (mask & PACK_INSTRUMENT) PutU8(out, cell.instrument);
  if (mask & PACK_VOLUME) PutU8(out, cell.volume);
  if (mask & PACK_EFFECT) PutU8(out, cell.effect);
  if (mask & PACK_PARAM) PutU8(out, cell.param);
}

void PutPattern(std::vector<std::uint8_t>& out, const XmPattern& pattern) {
  PutU32(out, XM_PATTERN_HEADER_SIZE);
  PutU8(out, 0);  // packing type
  PutU16(out, static_cast<unsigned>(pattern.rows));
  // The packed length is known only after the cells are written, so a zero is reserved here and
  // patched afterwards. At most 256 rows x 32 channels x 5 bytes = 40960 still fits 16 bits.
  const std::size_t sizeAt = out.size();
  PutU16(out, 0);
  const std::size_t start = out.size();
  for (const XmCell& cell : pattern.cells) PutCell(out, cell);
  StoreU16At(out, sizeAt, static_cast<unsigned>(out.size() - start));
}

void PutSampleHeader(std::vector<std::uint8_t>& out, const XmSample& sample) {
  // Lengths in the header are in bytes, while the sample fields are in frames. For example, 1000
  // frames of 16-bit data give 2000.
  const std::uint32_t unit = sample.sixteenBit ? 2 : 1;
  const bool looped = sample.loop != XM_LOOP_NONE;
  PutU32(out, static_cast<std::uint32_t>(sample.data.size()) * unit);
  // An unlooped sample gets zero loop fields, whatever loopStart and loopLength hold.
  PutU32(out, looped ? sample.loopStart * unit : 0);
  PutU32(out, looped ? sample.loopLength * unit : 0);
  PutU8(out, sample.volume);
  PutU8(out, static_cast<std::uint8_t>(sample.finetune));
  // A 16-bit ping-pong sample gives 0x12.
  PutU8(out, static_cast<std::uint8_t>(sample.loop | (sample.sixteenBit ? SAMPLE_16BIT : 0)));
  PutU8(out, sample.panning);
  PutU8(out, static_cast<std::uint8_t>(sample.relativeNote));
  PutU8(out, 0);  // reserved; no packed sample data
  PutText(out, sample.name, 22);
}

// Sample data are stored as differences from the previous value, which
// starts at 0, wrapping in the sample's width.
void PutSampleData(std::vector<std::uint8_t>& out, const XmSample& sample) {
  // The delta is masked to the sample's width, so it wraps. For the 8-bit values 100 and -100, the
  // second delta is -200, stored as 0x38; adding it to 100 with wrapping gives back -100.
  int previous = 0;
  for (std::int16_t v : sample.data) {
    const int delta = v - previous;
    previous = v;
    if (sample.sixteenBit) {
      PutU16(out, static_cast<unsigned>(delta) & 0xFFFFu);
    } else {
      PutU8(out, static_cast<unsigned>(delta) & 0xFFu);
    }
  }
}

void PutInstrument(std::vector<std::uint8_t>& out, const XmInstrument& instrument) {
  // The header size is counted from here, so the padding below brings a header with samples to
  // exactly 263 bytes.
  const std::size_t start = out.size();
  PutU32(out, instrument.samples.empty() ? XM_INSTRUMENT_HEADER_EMPTY : XM_INSTRUMENT_HEADER_SIZE);
  PutText(out, instrument.name, 22);
  PutU8(out, 0);  // type
  PutU16(out, static_cast<unsigned>(instrument.samples.size()));
  // An instrument without samples ends after its 29 bytes, with no keymap, envelopes or sample
  // data.
  if (instrument.samples.empty()) return;

  PutU32(out, XM_SAMPLE_HEADER_SIZE);
  for (std::uint8_t s : instrument.keymap) PutU8(out, s);
  PutEnvelopePoints(out, instrument.volumeEnvelope);
  PutEnvelopePoints(out, instrument.panningEnvelope);
  const XmEnvelope& vol = instrument.volumeEnvelope;
  const XmEnvelope& pan = instrument.panningEnvelope;
  PutU8(out, static_cast<unsigned>(vol.points.size()));
  PutU8(out, static_cast<unsigned>(pan.points.size()));
  PutU8(out, PointOrZero(vol.sustain));
  PutU8(out, PointOrZero(vol.loopStart));
  PutU8(out, PointOrZero(vol.loopEnd));
  PutU8(out, PointOrZero(pan.sustain));
  PutU8(out, PointOrZero(pan.loopStart));
  PutU8(out, PointOrZero(pan.loopEnd));
  PutU8(out, EnvelopeType(vol));
  PutU8(out, EnvelopeType(pan));
  PutU8(out, instrument.vibrato.wave);
  PutU8(out, instrument.vibrato.sweep);
  PutU8(out, instrument.vibrato.depth);
  PutU8(out, instrument.vibrato.rate);
  PutU16(out, instrument.fadeout);
  while (out.size() - start < XM_INSTRUMENT_HEADER_SIZE) PutU8(out, 0);  // reserved

  // All sample headers come first, then the data of each sample in the same order.
  for (const XmSample& sample : instrument.samples) PutSampleHeader(out, sample);
  for (const XmSample& sample : instrument.samples) PutSampleData(out, sample);
}

}  // namespace

// Returns the first problem found, or an empty string. Pattern numbers in messages start at 0 and
// instrument numbers at 1.
std::string CheckXm(const XmModuleData& module) {
  if (module.channels < 1 || module.channels > XM_MAX_CHANNELS) return "the channel count is not 1 to 32";
  if (module.speed < 1 || module.speed > 31) return "the speed is not 1 to 31";
  if (module.bpm < 32 || module.bpm > 255) return "the BPM is not 32 to 255";
  if (module.patterns.empty() || module.patterns.size() > static_cast<std::size_t>(XM_MAX_PATTERNS)) {
    return "the pattern count is not 1 to 256";
  }
  if (module.orders.empty() || module.orders.size() > static_cast<std::size_t>(XM_MAX_ORDERS)) {
    return "the order list does not hold 1 to 256 entries";
  }
  for (std::uint8_t order : module.orders) {
    // Order entries are pattern indices; with 3 patterns, an entry of 3 fails.
    if (order >= module.patterns.size()) return "the order list names a missing pattern";
  }
  if (module.restart < 0 || module.restart >= static_cast<int>(module.orders.size())) {
    return "the restart position is not in the order list";
  }
  if (module.instruments.empty() || module.instruments.size() > static_cast<std::size_t>(XM_MAX_INSTRUMENTS)) {
    return "the instrument count is not 1 to 128";
  }
  for (std::size_t p = 0; p < module.patterns.size(); ++p) {
    const XmPattern& pattern = module.patterns[p];
    if (pattern.rows < 1 || pattern.rows > XM_MAX_ROWS) return "pattern " + std::to_string(p) + " has not 1 to 256 rows";
    // A pattern must have exactly rows x the module's channel count cells, for example 64 x 8 =
    // 512. A pattern built for another channel count fails here.
    if (pattern.cells.size() != static_cast<std::size_t>(pattern.rows) * static_cast<std::size_t>(module.channels)) {
      return "pattern " + std::to_string(p) + " does not hold rows x channels cells";
    }
    for (const XmCell& cell : pattern.cells) {
      if (cell.note > XM_NOTE_OFF) return "pattern " + std::to_string(p) + " holds a note above 97";
      // Instrument 0 means none, so values up to the instrument count pass.
      if (cell.instrument > module.instruments.size()) {
        return "pattern " + std::to_string(p) + " names a missing instrument";
      }
      if (cell.effect > 35) return "pattern " + std::to_string(p) + " holds an effect above 35";
    }
  }
  for (std::size_t i = 0; i < module.instruments.size(); ++i) {
    if (std::string e = CheckInstrument(module.instruments[i]); !e.empty()) {
      return "instrument " + std::to_string(i + 1) + " " + e;
    }
  }
  return {};
}

// Returns 1 and replaces `bytes`. On 0, `error` holds the message and `bytes` is left untouched.
int WriteXm(const XmModuleData& module, std::vector<std::uint8_t>& bytes, std::string& error) {
  error = CheckXm(module);
  if (!error.empty()) return 0;
  std::vector<std::uint8_t> out;
  PutHeader(out, module);
  for (const XmPattern& pattern : module.patterns) PutPattern(out, pattern);
  for (const XmInstrument& instrument : module.instruments) PutInstrument(out, instrument);
  bytes = std::move(out);
  return 1;
}
