/*
 * Turns a synth kind name and a list of name=value words into a SynthRecipe, reporting problems as
 * one-line messages, where an empty string means success. ParseSynthRecipe first lays down the
 * kind's defaults, then hands each word to SetParam, which checks it against the PARAMS table of
 * target field, range and the kinds that take it. Checks that span several fields run only after
 * every word is read. ParseNoteName reads a note name into an XM note number, both for the root
 * parameter and for callers outside this file.
 */
#include "xm/synth_recipe.h"

#include <array>
#include <charconv>
#include <cmath>

namespace {

// One bit per kind, placed by the kind's position in the enum; ParamRule::kinds combines these
// bits into a mask.
constexpr unsigned Bit(SynthKind kind) { return 1u << static_cast<unsigned>(kind); }

// Sets the low 16 bits, so it covers all twelve kinds with room to spare.
constexpr unsigned ALL_KINDS = 0xFFFFu;
constexpr unsigned TONE_KINDS = Bit(SynthKind::SAW) | Bit(SynthKind::SQUARE) | Bit(SynthKind::PULSE) |
                                Bit(SynthKind::TRIANGLE) | Bit(SynthKind::SINE) | Bit(SynthKind::ORGAN) |
                                Bit(SynthKind::BASS);
constexpr unsigned DRUM_KINDS = Bit(SynthKind::KICK) | Bit(SynthKind::SNARE) | Bit(SynthKind::HAT) | Bit(SynthKind::NOISE);

struct KindName {
  std::string_view name;
  SynthKind kind;
};

// The words accepted as a synth kind, each paired with the enum value it selects.
constexpr std::array<KindName, 12> KIND_NAMES{{
    {"saw", SynthKind::SAW},     {"square", SynthKind::SQUARE}, {"pulse", SynthKind::PULSE},
    {"triangle", SynthKind::TRIANGLE}, {"sine", SynthKind::SINE}, {"organ", SynthKind::ORGAN},
    {"bass", SynthKind::BASS},   {"fm", SynthKind::FM},         {"kick", SynthKind::KICK},
    {"snare", SynthKind::SNARE}, {"hat", SynthKind::HAT},       {"noise", SynthKind::NOISE},
}};

// A numeric parameter: the field it sets, its range and the kinds it
// belongs to. Integer fields take whole numbers only.
struct ParamRule {
  std::string_view name;
  // Exactly one of real and whole is non-null in each entry; SetParam writes through whole when it
  // is set and through real otherwise.
  double SynthRecipe::*real;
  int SynthRecipe::*whole;
  double low;
  double high;
  // A mask of Bit() values for the kinds that accept this parameter; a name used with any other
  // kind is an error.
  unsigned kinds;
};

// root and partials are not listed here, because SetParam reads both of them itself before it
// searches this table.
constexpr std::array<ParamRule, 30> PARAMS{{
    {"rate", &SynthRecipe::rate, nullptr, 4000, 48000, ALL_KINDS},
    {"bits", nullptr, &SynthRecipe::bits, 8, 16, ALL_KINDS},
    {"seed", nullptr, &SynthRecipe::seed, 0, 1000000000, ALL_KINDS},
    {"width", &SynthRecipe::width, nullptr, 0.02, 0.98, Bit(SynthKind::PULSE)},
    {"pwm", &SynthRecipe::pwm, nullptr, 0, 0.45, Bit(SynthKind::PULSE)},
    {"bandwidth", &SynthRecipe::bandwidth, nullptr, 100, 20000, TONE_KINDS},
    {"cutoff", &SynthRecipe::cutoff, nullptr, 0, 20000, TONE_KINDS | Bit(SynthKind::NOISE)},
    {"resonance", &SynthRecipe::resonance, nullptr, 0.3, 8, TONE_KINDS},
    {"sweep", &SynthRecipe::sweep, nullptr, 0, 20000, TONE_KINDS},
    {"time", &SynthRecipe::time, nullptr, 0, 5, TONE_KINDS | Bit(SynthKind::FM)},
    {"voices", nullptr, &SynthRecipe::voices, 1, 7, TONE_KINDS},
    {"loop", &SynthRecipe::loop, nullptr, 0.05, 4, TONE_KINDS},
    {"cycles", nullptr, &SynthRecipe::cycles, 1, 64, TONE_KINDS | Bit(SynthKind::FM)},
    {"carrier", &SynthRecipe::carrier, nullptr, 0.5, 16, Bit(SynthKind::FM)},
    {"ratio", &SynthRecipe::ratio, nullptr, 0.25, 16, Bit(SynthKind::FM)},
    {"index", &SynthRecipe::index, nullptr, 0, 10, Bit(SynthKind::FM)},
    {"peak", &SynthRecipe::peak, nullptr, 0, 20, Bit(SynthKind::FM)},
    {"length", &SynthRecipe::length, nullptr, 0.01, 3, DRUM_KINDS},
    {"decay", &SynthRecipe::decay, nullptr, 0.001, 3, DRUM_KINDS},
    {"start", &SynthRecipe::start, nullptr, 20, 2000, Bit(SynthKind::KICK)},
    {"end", &SynthRecipe::end, nullptr, 20, 2000, Bit(SynthKind::KICK)},
    {"fall", &SynthRecipe::fall, nullptr, 0.001, 1, Bit(SynthKind::KICK)},
    {"click", &SynthRecipe::click, nullptr, 0, 1, Bit(SynthKind::KICK)},
    {"drive", &SynthRecipe::drive, nullptr, 0.1, 10, Bit(SynthKind::KICK)},
    {"tone", &SynthRecipe::tone, nullptr, 50, 1000, Bit(SynthKind::SNARE)},
    {"noise", &SynthRecipe::noise, nullptr, 0, 1, Bit(SynthKind::SNARE)},
    {"color", &SynthRecipe::color, nullptr, 200, 10000, Bit(SynthKind::SNARE)},
    {"metal", &SynthRecipe::metal, nullptr, 0, 1, Bit(SynthKind::HAT)},
    {"highpass", &SynthRecipe::highpass, nullptr, 0, 15000, Bit(SynthKind::HAT) | Bit(SynthKind::NOISE)},
    {"attack", &SynthRecipe::attack, nullptr, 0, 2, Bit(SynthKind::NOISE)},
}};

void SetDefaults(SynthKind kind, SynthRecipe& r) {
  // Resets the whole recipe first, so no field from an earlier parse survives; each case then
  // changes only the fields where that kind differs from the struct's defaults.
  r = SynthRecipe{};
  r.kind = kind;
  switch (kind) {
    case SynthKind::BASS:
      r.root = 25;  // C-2
      r.rate = 11025;
      r.bandwidth = 5000;
      r.cutoff = 600;
      r.resonance = 1.4;
      r.sweep = 2400;
      r.time = 0.18;
      break;
    case SynthKind::FM:
      r.time = 0.4;
      break;
    case SynthKind::KICK:
      r.length = 0.45;
      r.decay = 0.18;
      break;
    case SynthKind::SNARE:
      r.length = 0.3;
      r.decay = 0.12;
      break;
    case SynthKind::HAT:
      r.rate = 32000;
      r.length = 0.12;
      r.decay = 0.035;
      r.highpass = 7000;
      break;
    case SynthKind::NOISE:
      r.length = 0.2;
      r.decay = 0.08;
      r.highpass = 2000;
      r.cutoff = 9000;
      break;
    default:
      break;
  }
}

// Accepts a whole string such as "+0.5" or "1e3". The leading '+' is skipped because from_chars
// does not take one. Trailing text such as "0.5x" fails, and so does "inf", which from_chars
// parses but isfinite rejects.
bool ParseNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, value);
  return ec == std::errc{} && ptr == last && std::isfinite(value);
}

std::string Range(const ParamRule& rule) {
  // Trims the six decimals that to_string writes. For example, 0.02 becomes "0.020000" and then
  // "0.02"; 4000 becomes "4000." and then "4000"; 0 becomes "0." and then "0".
  auto show = [](double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return show(rule.low) + " to " + show(rule.high);
}

std::string SetParam(const SynthParam& param, std::string_view kindName, SynthRecipe& r) {
  const auto& [name, value] = param;
  if (name == "root") {
    // A result of 0 means the text is not a note; it is stored anyway, and the non-empty message
    // it produces stops the parse.
    r.root = ParseNoteName(value);
    return r.root ? std::string() : "root wants a note such as c4, not '" + value + "'";
  }
  if (name == "partials") {
    if (r.kind != SynthKind::ORGAN) return "'partials' is not a parameter of " + std::string(kindName);
    r.partials.clear();
    std::string_view rest = value;
    while (true) {
      const std::size_t comma = rest.find(',');
      double amp = 0;
      // Each comma-separated piece must parse and lie in -1..1. An empty piece, from "1,,2" or a
      // trailing comma, fails because ParseNumber rejects empty text.
      if (!ParseNumber(rest.substr(0, comma), amp) || amp < -1 || amp > 1) {
        return "partials wants a list of amplitudes from -1 to 1 such as 1,0.5,0.25";
      }
      r.partials.push_back(amp);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    // The count is checked only after the whole list has parsed, so a bad amplitude is reported
    // before a list that is too long.
    if (r.partials.size() > 64) return "partials holds more than 64 amplitudes";
    return {};
  }
  for (const ParamRule& rule : PARAMS) {
    if (rule.name != name) continue;
    if (!(rule.kinds & Bit(r.kind))) return "'" + name + "' is not a parameter of " + std::string(kindName);
    double v = 0;
    // Whole fields also reject fractions, so voices=2.5 fails even though it is within range.
    if (!ParseNumber(value, v) || v < rule.low || v > rule.high || (rule.whole && v != std::floor(v))) {
      return "'" + name + "' wants " + (rule.whole ? "a whole number" : "a number") + " from " + Range(rule) +
             ", not '" + value + "'";
    }
    if (rule.whole) {
      r.*rule.whole = static_cast<int>(v);
    } else {
      r.*rule.real = v;
    }
    return {};
  }
  return "'" + name + "' is not a parameter of " + std::string(kindName);
}

// Tolerance for products of doubles, such as carrier × cycles, that should land on an integer.
bool IsWhole(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

}  // namespace

int ParseNoteName(std::string_view text) {
  // Semitones above C for each letter, so a and b sit at the top of the octave below the next c.
  static constexpr std::array<int, 7> SEMITONES{9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (text.size() < 2 || text.size() > 3) return 0;
  // Setting bit 0x20 lowercases ASCII letters, so "C4" reads like "c4". The accidental 'b' in the
  // middle must still be lowercase.
  const char letter = static_cast<char>(text[0] | 0x20);
  if (letter < 'a' || letter > 'g') return 0;
  int semitone = SEMITONES[static_cast<std::size_t>(letter - 'a')];
  std::size_t at = 1;
  if (text.size() == 3) {
    if (text[1] == '#') {
      ++semitone;
    } else if (text[1] == 'b') {
      --semitone;
    } else if (text[1] != '-') {
      return 0;
    }
    at = 2;
  }
  if (text[at] < '0' || text[at] > '9') return 0;
  // An octave digit times 12, plus the semitone, plus 1. c4 gives 49, f#3 gives 43 and bb2 gives
  // 35. cb0 gives 0 and is rejected, and b7 gives 96, the highest note accepted.
  const int note = (text[at] - '0') * 12 + semitone + 1;
  return note >= 1 && note <= 96 ? note : 0;
}

std::string ParseSynthRecipe(std::string_view kind, const std::vector<SynthParam>& params, SynthRecipe& recipe) {
  const KindName* found = nullptr;
  for (const KindName& k : KIND_NAMES) {
    if (k.name == kind) found = &k;
  }
  if (!found) {
    return "unknown synth '" + std::string(kind) +
           "' (saw, square, pulse, triangle, sine, organ, bass, fm, kick, snare, hat, noise)";
  }
  // Order matters: the defaults come first, then the organ's three partials, then the words in the
  // order given, so a later word overrides an earlier one of the same name.
  SetDefaults(found->kind, recipe);
  if (found->kind == SynthKind::ORGAN) recipe.partials = {1, 0.5, 0.25};
  for (const SynthParam& param : params) {
    if (std::string e = SetParam(param, kind, recipe); !e.empty()) return e;
  }
  // The range check on bits lets 9..15 through, so the exact values are enforced here.
  if (recipe.bits != 8 && recipe.bits != 16) return "'bits' wants 8 or 16";
  // Both operators must complete whole cycles over the loop. carrier=1.5 passes with cycles=2,
  // since 3 is whole, but fails with cycles=1, since 1.5 is not.
  if (recipe.kind == SynthKind::FM &&
      (!IsWhole(recipe.carrier * recipe.cycles) || !IsWhole(recipe.ratio * recipe.cycles))) {
    return "fm wants carrier x cycles and ratio x cycles to be whole numbers, so that its loop closes";
  }
  // These checks run after all words are read, so their result does not depend on the order in
  // which sweep, cutoff, start and end were given.
  if (recipe.sweep > 0 && recipe.cutoff <= 0) return "'sweep' needs a 'cutoff' to fall to";
  if (recipe.kind == SynthKind::KICK && recipe.end > recipe.start) return "kick wants end at or below start";
  return {};
}
