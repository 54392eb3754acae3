// The host reads the page build's description of its splash, and says what is
// wrong with one it cannot draw.
#include "host/splash/start_splash_look.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

TEST(StartSplashLook, ReadsColoursAndTheMarksOutline) {
  const auto reading = read_start_splash_look(R"({"backdrop":"#1E3A2E","mark":"#00ce93","markPath":"M0 0L4 0L0 4Z"})");
  ASSERT_TRUE(reading.look) << reading.error;
  // Each pair of hex digits becomes a fraction of 255: 1E is 30, so red is 30 / 255, about 0.118.
  EXPECT_DOUBLE_EQ(reading.look->backdrop.red, 0x1E / 255.0);
  EXPECT_DOUBLE_EQ(reading.look->backdrop.green, 0x3A / 255.0);
  EXPECT_DOUBLE_EQ(reading.look->backdrop.blue, 0x2E / 255.0);
  // The mark's colour is written with small letters, so both cases of hex digit are read.
  EXPECT_DOUBLE_EQ(reading.look->mark.green, 0xCE / 255.0);
  // The four steps are the move, the two lines and the close.
  EXPECT_EQ(reading.look->mark_outline.size(), 4u);
}

TEST(StartSplashLook, SaysWhatIsWrongWithADescriptionItCannotDraw) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"", "not a JSON object"},
      {"[1]", "not a JSON object"},
      {R"({"mark":"#00ce93","markPath":"M0 0Z"})", "\"backdrop\" is not a colour of the form #RRGGBB"},
      {R"({"backdrop":"1E3A2E","mark":"#00ce93","markPath":"M0 0Z"})",
       "\"backdrop\" is not a colour of the form #RRGGBB"},
      {R"({"backdrop":"#1E3A2E","mark":"#00ce9g","markPath":"M0 0Z"})", "\"mark\" is not a colour of the form #RRGGBB"},
      {R"({"backdrop":"#1E3A2E","mark":"#00ce93"})", "\"markPath\" is missing"},
      {R"({"backdrop":"#1E3A2E","mark":"#00ce93","markPath":"M0 0C1 1 2 2 3 3"})",
       "\"markPath\" is not a path of lines and arcs"},
      {R"({"backdrop":"#1E3A2E","mark":"#00ce93","markPath":""})", "\"markPath\" is not a path of lines and arcs"},
  };
  for (const auto& c : cases) {
    const auto reading = read_start_splash_look(c.json);
    // A failed reading must carry no look at all, not a partly filled one beside the error.
    EXPECT_FALSE(reading.look) << c.json;
    EXPECT_EQ(reading.error, c.error) << c.json;
  }
}

}  // namespace
}  // namespace plumo
