// Numbers and texts as log lines and events carry them: plain shortest
// decimals, UTF-8 repaired with U+FFFD, prefixes cut on character boundaries,
// the NUL check before a text becomes C text, and page text made safe for a
// log line.
#include <gtest/gtest.h>

#include <charconv>

#include "host/commands/c_text.h"
#include "host/commands/command_error.h"
#include "host/commands/log_text.h"
#include "host/commands/number_text.h"
#include "host/commands/utf8_text.h"
#include "host/events/event_name.h"

namespace plumo {
namespace {

// Nothing a page writes can end a log line or start another: every control
// character becomes a visible escape; the rest, backslashes and quotes of
// JSON included, is left as it is.
TEST(LogSafeText, EscapesEveryControlAndLineBreakingCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"socket closed [1006]", "socket closed [1006]"},
      {"a\n[power] Display sleep allowed", R"(a\n[power] Display sleep allowed)"},
      {"a\r\nb\tc", R"(a\r\nb\tc)"},
      {std::string("nul\0here", 8), R"(nul\x00here)"},
      {"\x1b[31mred\x7f", R"(\x1B[31mred\x7F)"},
      {"next\xc2\x85line \xc2\x9f", R"(next\u{0085}line \u{009F})"},
      {"line\u2028para\u2029", R"(line\u{2028}para\u{2029})"},
      {R"({"text":"a\"b\\n"})", R"({"text":"a\"b\\n"})"},
      {"caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa6 \xf0\x9f\x93\xba", "caf\xc3\xa9 \xc2\xa0 \xe2\x80\xa6 \xf0\x9f\x93\xba"},
      {"", ""},
  };
  for (const auto& [text, logged] : cases) EXPECT_EQ(log_safe_text(text), logged) << text;
}

// The ends of the range are the hard cases. 5e-324, the smallest positive double, needs 323 zeros
// after the point before its 5, and 1e21 must be written out where common formatters switch to an
// exponent. Negative zero keeps its sign.
TEST(DecimalText, WritesTheShortestRoundTripFormWithoutExponentOrTrailingFraction) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1280.0, "1280"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {-3.25, "-3.25"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {123456789.125, "123456789.125"},
      {5e-324, "0." + std::string(323, '0') + "5"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(decimal_text(value), text);
    std::string written = decimal_text(value);
    double read_back = 0;
    // from_chars ignores the locale, so the check gives the same result on any machine. Since -0.0
    // == 0.0, this comparison cannot see a lost sign; the text comparison above does that.
    std::from_chars(written.data(), written.data() + written.size(), read_back);
    EXPECT_EQ(read_back, value) << "must read back to the same value";
  }
  // The value is about 1.8 * 10^308, so its integer part has 309 digits.
  EXPECT_EQ(decimal_text(1.7976931348623157e308).size(), 309u) << "largest double, all digits, no exponent";
}

// A sequence that starts well and breaks off becomes one U+FFFD: E2 82 is a valid start of a
// three-byte character. Where the second byte already rules the character out, each byte is
// replaced alone: ED may not be followed by A0, so ED A0 80 gives three.
TEST(Utf8WithReplacement, ReplacesEachMaximalIllFormedPartWithOneReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xFFb"
  // would be read as one escape, not as FF and the letter b.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"candidate:1 1 udp", "candidate:1 1 udp"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},  // truncated two-byte character
      {"\xE2\x82"
       "x",
       fffd + "x"},                                             // truncated three-byte character: one replacement
      {"\xF0\x9F\x98", fffd},                                   // truncated four-byte character
      {"\x80\x80", fffd + fffd},                                // lone continuation bytes
      {"\xC0\xAF", fffd + fffd},                                // overlong form
      {"\xED\xA0\x80", fffd + fffd + fffd},                     // UTF-16 surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},          // above U+10FFFF
      {"\xE0\x80\xAF", fffd + fffd + fffd},                     // overlong three-byte form
      {"ok\xE2\x82\xACok\xE2\x82", "ok\xE2\x82\xACok" + fffd},  // good then truncated at the end
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(utf8_with_replacement(input.c_str()), expected) << ::testing::PrintToString(input);
  }
  // A null pointer is accepted and gives an empty text, so callers may pass on C text that can be
  // absent.
  EXPECT_EQ(utf8_with_replacement(nullptr), "");
}

// The limit counts bytes, not characters. With 79 letters and a euro sign, byte 80 falls inside
// the sign, so the cut goes back to 79. With 77 letters the sign ends exactly at 80 and stays, and
// only the b is dropped. If not even the first character fits, the result is empty.
TEST(Utf8Prefix, CutsBackToTheCharacterBoundaryAtOrBeforeTheLimit) {
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"short", 80, "short"},
      {std::string(80, 'a'), 80, std::string(80, 'a')},
      {std::string(81, 'a'), 80, std::string(80, 'a')},
      {std::string(79, 'a') + euro, 80, std::string(79, 'a')},
      {std::string(78, 'a') + euro, 80, std::string(78, 'a')},
      {std::string(77, 'a') + euro + "b", 80, std::string(77, 'a') + euro},
      {euro + euro, 2, ""},
  };
  for (const auto& [text, limit, expected] : cases) {
    EXPECT_EQ(utf8_prefix(text, limit), expected) << text.size() << " bytes, limit " << limit;
  }
}

TEST(CheckedCText, RefusesTextsWithANulAndNamesItsByteOffset) {
  EXPECT_EQ(checked_c_text("no nul"), "no nul");
  // The lengths are given because a std::string made from a plain literal would end at the first
  // NUL. In the second text 16 bytes come before the NUL, hence position 16; in the third the euro
  // sign takes three bytes, so the first of the two NULs is at 3.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("\0", 1), "nul byte found in provided data at position: 0"},
      {std::string("[{\"urls\":\"stun:x\0\"}]", 20), "nul byte found in provided data at position: 16"},
      {std::string("\xE2\x82\xAC\0\0", 5), "nul byte found in provided data at position: 3"},
  };
  for (const auto& [text, error] : cases) {
    // Catching by hand instead of using EXPECT_THROW lets the message be compared as well. Line
    // order matters: the failure is recorded only if the call returned.
    try {
      checked_c_text(text);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(text);
    } catch (const CommandError& refusal) {
      EXPECT_EQ(refusal.what(), error);
    }
  }
}

// The marks allowed are '-', '/', ':' and '_'. Letters and digits are judged as Unicode
// characters, not as ASCII bytes, so the name has to be decoded first and an ill-formed byte makes
// it invalid. The text with a NUL has its length, 28, spelled out so that the part after the NUL
// is tested too.
TEST(EventName, AllowsLettersDigitsAndFourPunctuationMarksOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"native-webrtc:primary:local-description", true},
      {"native-webrtc:secondary:ice-candidate", true},
      {"a/b_c-d:9", true},
      {"native-webrtc:\xC3\xA9\xE5\xBD\xB1\xD9\xA3:track", true},  // Unicode letters and an Arabic-Indic digit
      {"native-webrtc:the role:track", false},
      {"native-webrtc:primary.1:track", false},
      {std::string("native-webrtc:pri\0mary:track", 28), false},
      {"native-webrtc:\xFF:track", false},
      {"", false},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(is_valid_event_name(name), valid) << ::testing::PrintToString(name);
  }
  EXPECT_EQ(receiver_event_name("primary", "track"), "native-webrtc:primary:track");
}

}  // namespace
}  // namespace plumo
