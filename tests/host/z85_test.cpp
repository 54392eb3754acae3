// Z85 encoding and the bridge key made from it.
#include "host/app/z85.h"

#include <gtest/gtest.h>

#include <set>

#include "host/app/bridge_key.h"

namespace plumo {
namespace {

TEST(Z85, EncodesTheZeroMqReferenceVector) {
  // Four bytes make five characters, so these eight give ten.
  const uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
}

TEST(Z85, WritesTheExtremesOfAGroup) {
  const uint8_t zeros[] = {0, 0, 0, 0};
  const uint8_t ones[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(z85_encode(zeros), "00000");
  // The largest group starts with "%", digit 82 and not 84, because five base-85 digits reach
  // beyond 32 bits.
  EXPECT_EQ(z85_encode(ones), "%nSc0");
}

TEST(BridgeKey, IsTwentyAlphabetCharactersAndFreshEachTime) {
  std::set<std::string> keys;
  for (int i = 0; i < 50; ++i) {
    const std::string key = generate_bridge_key();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) EXPECT_NE(kZ85Alphabet.find(c), std::string_view::npos) << key;
    keys.insert(key);
  }
  // The set drops repeats, so a smaller size means that a key came twice.
  EXPECT_EQ(keys.size(), 50u);
}

}  // namespace
}  // namespace plumo
