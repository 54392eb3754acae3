// The wait before the page is loaded again after its web process died: it
// doubles with each crash in a row up to its cap, and starts over once the
// page has stayed up after its reload; the notice comes with the third crash
// in a row and goes with the streak.
#include "host/page/page_reload_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace plumo {
namespace {

using std::chrono::seconds;

struct Crash {
  seconds after_previous_reload;  // how long the page stayed up before this crash
  seconds expected_wait;
  bool expected_notice;
};

struct Case {
  const char* name;
  std::vector<Crash> crashes;
};

TEST(PageReloadBackoff, WaitsLongerForEachCrashInARowAndStartsOverOnceThePageStaysUp) {
  const std::vector<Case> cases = {
      {"one crash mid-cast costs a second", {{seconds(600), seconds(1), false}}},
      {"a page that crashes on every load waits 1, 2, 4 ... up to 30 s",
       {{seconds(0), seconds(1), false},
        {seconds(0), seconds(2), false},
        {seconds(0), seconds(4), true},
        {seconds(0), seconds(8), true},
        {seconds(0), seconds(16), true},
        {seconds(0), seconds(30), true},
        {seconds(0), seconds(30), true},
        {seconds(0), seconds(30), true}}},
      {"a page up for a minute after its reload starts over",
       {{seconds(0), seconds(1), false},
        {seconds(0), seconds(2), false},
        {seconds(0), seconds(4), true},
        {seconds(60), seconds(1), false}}},
      {"a page up for less than a minute does not",
       {{seconds(0), seconds(1), false}, {seconds(59), seconds(2), false}, {seconds(59), seconds(4), true}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PageReloadBackoff backoff;
    PageReloadBackoff::Clock::time_point now{};
    seconds previous_wait{0};
    for (std::size_t index = 0; index < test.crashes.size(); ++index) {
      SCOPED_TRACE("crash " + std::to_string(index + 1));
      const Crash& crash = test.crashes[index];
      now += previous_wait + crash.after_previous_reload;
      previous_wait = backoff.crashed(now);
      EXPECT_EQ(previous_wait, crash.expected_wait);
      EXPECT_EQ(backoff.wants_notice(), crash.expected_notice);
    }
  }
}

}  // namespace
}  // namespace plumo
