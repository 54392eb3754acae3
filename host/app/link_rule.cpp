#include "host/app/link_rule.h"

#include <array>

namespace plumo {

namespace {

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_line_terminator(char c) { return c == '\n' || c == '\r'; }

}  // namespace

bool may_open_externally(std::string_view address) {
  static constexpr std::array<std::string_view, 4> kPrefixes = {"mailto:", "tel:", "http://", "https://"};
  for (std::string_view prefix : kPrefixes) {
    if (!address.starts_with(prefix)) continue;
    // \w+ then .+: a word character, then any character that is not a line
    // terminator. A longer run of word characters ends in a word character,
    // which '.' matches too, so the first two characters decide.
    const std::string_view rest = address.substr(prefix.size());
    return rest.size() >= 2 && is_word_character(rest[0]) && !is_line_terminator(rest[1]);
  }
  return false;
}

}  // namespace plumo
