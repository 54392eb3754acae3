#include "host/commands/utf8_text.h"

#include <cstring>

namespace plumo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  std::size_t length;  // 0 when the byte cannot start a character
  unsigned char second_low, second_high;
};

// Well-formed UTF-8 per the Unicode standard's table 3-7: the lead byte fixes
// the length and the range of the second byte; later bytes are 80..BF.
LeadByte classify(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::string utf8_with_replacement(const char* bytes) {
  if (bytes == nullptr) return {};
  std::string_view input(bytes, std::strlen(bytes));
  std::string output;
  output.reserve(input.size());
  std::size_t at = 0;
  while (at < input.size()) {
    LeadByte lead = classify(static_cast<unsigned char>(input[at]));
    std::size_t taken = lead.length == 0 ? 0 : 1;
    while (taken > 0 && taken < lead.length && at + taken < input.size()) {
      auto byte = static_cast<unsigned char>(input[at + taken]);
      unsigned char low = taken == 1 ? lead.second_low : 0x80, high = taken == 1 ? lead.second_high : 0xBF;
      if (byte < low || byte > high) break;
      ++taken;
    }
    if (lead.length != 0 && taken == lead.length) {
      output.append(input.substr(at, taken));
    } else {
      output.append(kReplacement);
      taken = taken == 0 ? 1 : taken;  // the maximal ill-formed part, at least one byte
    }
    at += taken;
  }
  return output;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace plumo
