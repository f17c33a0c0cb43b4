/*
 * Checks names meant to stay inside one folder, and matches extensions without regard to ASCII
 * letter case.
 */
#include "files/plain_name.h"

#include "files/shown.h"

std::string PlainNameProblem(std::string_view name) {
  if (name.empty()) return "an empty name";
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return "the name " + QuotedName(name) + " holds a control character";
  }
  // Any "..", even inside a longer name such as "a..b", is refused.
  if (name == "." || name.find("..") != std::string_view::npos) {
    return "the name " + QuotedName(name) + " holds \"..\" or is \".\"";
  }
  if (name.find_first_of("/\\:") != std::string_view::npos) {
    return "the name " + QuotedName(name) + " holds a separator or a drive colon";
  }
  return {};
}

bool HasExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  const std::string_view tail = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = tail[i];
    // Only the name's tail is lowered, so an extension given with capitals never matches.
    if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
    if (a != extension[i]) return false;
  }
  return true;
}
