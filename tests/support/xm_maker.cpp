/*
 * Builds small XM modules in memory. MakeXm writes the header and its order table, the packed
 * patterns, an optional silent padding instrument, and then the playing instrument with a 64-byte
 * looped sample stored as deltas. Orders() is shared with XmSongSeconds, so the predicted length
 * follows the same order list the module holds. The option fields go into the header as given.
 */
#include "support/xm_maker.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

void Put8(std::vector<uint8_t>& out, int v) { out.push_back(uint8_t(v)); }
void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, int(v & 0xFFFF));
  Put16(out, int(v >> 16));
}
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  // Text longer than width is cut, and shorter text is padded with zero bytes.
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

std::vector<int> Orders(const XmMakerOptions& o) {
  // A given order list is used as it stands; otherwise each pattern plays once, from 0 to patterns
  // - 1.
  if (!o.orders.empty()) return o.orders;
  std::vector<int> orders;
  for (int p = 0; p < o.patterns; ++p) orders.push_back(p);
  return orders;
}

constexpr int SAMPLE_LENGTH = 64;  // one period of the waveform

}  // namespace

double XmSongSeconds(const XmMakerOptions& o) {
  // Each tick lasts 2.5 / bpm seconds. With the defaults a row is 3 * 2.5 / 125 = 0.06 s, so 2
  // orders of 16 rows last 1.92 s.
  double rowSeconds = o.tempo * 2.5 / o.bpm;
  return double(Orders(o).size()) * o.rows * rowSeconds;
}

std::vector<uint8_t> MakeXm(const XmMakerOptions& o) {
  std::vector<int> orders = Orders(o);
  std::vector<uint8_t> out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, "generated tune", 20);
  Put8(out, 0x1A);
  PutText(out, "vetra test maker", 20);
  Put16(out, o.version);
  // The header size counts from this field: 20 bytes of fields, from this size to bpm, plus the
  // 256-byte order table make 276.
  Put32(out, 276);
  Put16(out, int(orders.size()));
  Put16(out, o.restart);
  Put16(out, o.channels);
  Put16(out, o.patterns);
  // The padding instrument comes first, so notes must name instrument 2 when padding is present
  // and instrument 1 otherwise.
  const int instruments = o.paddingSampleBytes > 0 ? 2 : 1;
  const int playing = instruments;  // the notes use the last instrument
  Put16(out, instruments);
  Put16(out, 1);  // linear frequencies
  Put16(out, o.tempo);
  Put16(out, o.bpm);
  // The order table is always 256 bytes: unused entries are 0, and orders beyond 256 are dropped.
  for (int i = 0; i < 256; ++i) Put8(out, i < int(orders.size()) ? orders[size_t(i)] : 0);

  // Patterns, packed: a rising figure per channel, a different one per pattern.
  for (int p = 0; p < o.patterns; ++p) {
    std::vector<uint8_t> data;
    for (int r = 0; r < o.rows; ++r) {
      for (int c = 0; c < o.channels; ++c) {
        if (r % o.noteEvery == 0) {
          // Pattern 0, row 0 gives 37 on channel 0 and 44 on channel 1; row 2 (the second note
          // row) on channel 0 gives 39. The modulo keeps every note in 37..60.
          int note = 37 + (p * 5 + r / o.noteEvery * 2 + c * 7) % 24;
          // In a packed cell, a flag byte with bit 0x80 set lists which fields follow, here three
          // bytes. The byte 0x80 alone is an empty cell.
          Put8(data, 0x80 | 0x01 | 0x02 | 0x04);  // note, instrument, volume
          Put8(data, note);
          Put8(data, playing);
          Put8(data, 0x10 + 0x30);  // volume 48 of 64
        } else {
          Put8(data, 0x80);  // empty
        }
      }
    }
    // The pattern header is 9 bytes: its own length (4), the packing type (1), the row count (2)
    // and the packed size (2).
    Put32(out, 9);
    Put8(out, 0);
    Put16(out, o.rows);
    Put16(out, int(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }

  constexpr uint32_t INSTRUMENT_HEADER = 263;
  if (o.paddingSampleBytes > 0) {
    size_t at = out.size();
    Put32(out, INSTRUMENT_HEADER);
    PutText(out, "padding", 22);
    Put8(out, 0);
    Put16(out, 1);
    Put32(out, 40);
    while (out.size() < at + INSTRUMENT_HEADER) Put8(out, 0);
    // The padding sample has no loop (loop start and length 0, type byte 0), volume 64, centre
    // panning and relative note 0.
    Put32(out, uint32_t(o.paddingSampleBytes));
    Put32(out, 0);
    Put32(out, 0);
    Put8(out, 64);
    Put8(out, 0);
    Put8(out, 0);
    Put8(out, 128);
    Put8(out, 0);
    Put8(out, 0);
    PutText(out, "silence", 22);
    // The zero deltas decode to silence and push the playing instrument toward the end of the
    // module.
    out.resize(out.size() + size_t(o.paddingSampleBytes), 0);
  }

  // The instrument: one sample for every note, no envelopes.
  size_t start = out.size();
  Put32(out, INSTRUMENT_HEADER);
  PutText(out, "synth", 22);
  Put8(out, 0);
  Put16(out, 1);   // samples
  Put32(out, 40);  // sample header size
  // An all-zero note-to-sample map sends every note to the one sample.
  for (int i = 0; i < 96; ++i) Put8(out, 0);
  while (out.size() < start + INSTRUMENT_HEADER) Put8(out, 0);  // envelopes, vibrato, fade-out
  // Sample header.
  Put32(out, SAMPLE_LENGTH);
  Put32(out, 0);
  Put32(out, SAMPLE_LENGTH);  // loop over the whole period
  Put8(out, 64);              // volume
  Put8(out, 0);               // finetune
  Put8(out, 1);               // forward loop, 8 bits
  Put8(out, o.samplePanning);
  Put8(out, 24);              // relative note: two octaves up
  Put8(out, 0);
  PutText(out, "sine and square", 22);
  // Sample data, as deltas.
  int previous = 0;
  for (int i = 0; i < SAMPLE_LENGTH; ++i) {
    double phase = 2 * M_PI * i / SAMPLE_LENGTH;
    // i = 0 gives 30, i = 16 (a quarter period) gives 100, and i = 48 gives -100, so every value
    // fits a signed 8-bit sample.
    int v = int(std::lround(70 * std::sin(phase) + (i < SAMPLE_LENGTH / 2 ? 30 : -30)));
    // Each byte is the difference from the previous value, modulo 256, starting from 0; the first
    // byte is therefore 30.
    Put8(out, (v - previous) & 0xFF);
    previous = v;
  }
  return out;
}
