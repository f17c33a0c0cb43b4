// Text fitted into a box on the pictures: made smaller, broken onto lines,
// and as a last resort cut short with an ellipsis.
#include <algorithm>
#include <string>
#include <vector>

#include "art/pictures.h"
#include "format/utf8.h"

namespace {

constexpr float SIZE_STEP = 0.92f;  // 8% smaller a step
constexpr char ELLIPSIS[] = "\u2026";

TextStyle Smaller(TextStyle style) {
  style.size *= SIZE_STEP;
  style.tracking *= SIZE_STEP;
  return style;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The words laid greedily onto lines no wider than `width`; empty when a
// word alone is wider.
std::vector<std::string> Greedy(CTypesetter& type, const TextStyle& style, const std::vector<std::string>& words,
                                float width) {
  std::vector<std::string> lines;
  for (const std::string& word : words) {
    if (!lines.empty() && type.Width(style, lines.back() + " " + word) <= width) {
      lines.back() += " " + word;
      continue;
    }
    if (type.Width(style, word) > width) return {};
    lines.push_back(word);
  }
  return lines;
}

// The words on at most `count` lines of even length no wider than `width`:
// the narrowest measure at which the greedy breaking needs no more lines.
std::vector<std::string> Break(CTypesetter& type, const TextStyle& style, const std::vector<std::string>& words,
                               float width, int count) {
  std::vector<std::string> best = Greedy(type, style, words, width);
  if (best.empty() || int(best.size()) > count) return {};
  if (count == 1) return best;
  float low = 0, high = width;
  for (int i = 0; i < 12 && high - low > 1; ++i) {
    const float mid = (low + high) / 2;
    std::vector<std::string> lines = Greedy(type, style, words, mid);
    if (!lines.empty() && int(lines.size()) <= count) {
      best = std::move(lines);
      high = mid;
    } else {
      low = mid;
    }
  }
  return best;
}

// Drops the last character of UTF-8 text.
void DropLastCharacter(std::string& text) {
  size_t at = text.size();
  while (at > 0 && (uint8_t(text[at - 1]) & 0xC0) == 0x80) --at;
  text.resize(at > 0 ? at - 1 : 0);
}

// The text on `count` lines, broken at spaces where the words allow and
// between characters where one is longer than a line, the last line cut to
// fit with an ellipsis.
std::vector<std::string> Cut(CTypesetter& type, const TextStyle& style, std::string_view text, float width,
                             int count) {
  std::vector<std::string> lines(1);
  auto fits = [&](const std::string& line) { return type.Width(style, line) <= width; };
  auto finish = [&] {
    std::string& last = lines.back();
    while (!last.empty() && !fits(last + ELLIPSIS)) DropLastCharacter(last);
    while (!last.empty() && last.back() == ' ') last.pop_back();
    last += ELLIPSIS;
    return lines;
  };
  for (const std::string& word : Words(text)) {
    const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
    if (fits(joined)) {
      lines.back() = joined;
      continue;
    }
    if (fits(word)) {
      if (int(lines.size()) == count) return finish();
      lines.push_back(word);
      continue;
    }
    if (!lines.back().empty()) lines.back() += ' ';
    for (size_t at = 0; at < word.size();) {
      const size_t start = at;
      DecodeUtf8Char(word, at);
      const std::string character = word.substr(start, at - start);
      if (!fits(lines.back() + character)) {
        if (int(lines.size()) == count) return finish();
        lines.emplace_back();
      }
      lines.back() += character;
    }
  }
  return lines;
}

}  // namespace

FittedText FitText(CTypesetter& type, TextStyle style, std::string_view text, float width, float height,
                   int maxLines, float smallest) {
  const std::vector<std::string> words = Words(text);
  FittedText best;
  for (int count = 1; count <= std::max(maxLines, 1); ++count) {
    TextStyle s = style;
    while (s.size * float(count) > height && s.size * SIZE_STEP >= smallest) s = Smaller(s);
    for (;;) {
      std::vector<std::string> lines = Break(type, s, words, width, count);
      if (!lines.empty()) {
        if (best.lines.empty() || s.size > best.style.size) best = {s, std::move(lines)};
        break;
      }
      if (s.size * SIZE_STEP < smallest) break;
      s = Smaller(s);
    }
  }
  if (!best.lines.empty()) return best;
  TextStyle s = style;
  while (s.size * SIZE_STEP >= smallest) s = Smaller(s);
  return {s, Cut(type, s, text, width, std::max(maxLines, 1))};
}

FittedText FitLine(CTypesetter& type, TextStyle style, std::string_view text, float width, float smallest) {
  return FitText(type, style, text, width, style.size, 1, smallest);
}

CMask LinesMask(CTypesetter& type, const FittedText& text, float x, float baseline, Align align) {
  CMask mask;
  float y = baseline - text.style.size * float(text.lines.size() - 1);
  for (const std::string& line : text.lines) {
    CMask one = type.Render(text.style, line, x, y, align);
    mask = mask.Empty() ? std::move(one) : CMask::Union(mask, one);
    y += text.style.size;
  }
  return mask;
}
