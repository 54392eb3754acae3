// The display-sleep guard's two states on a fake of the power assertions:
// at most one assertion however often the page asks, one release ends it, a
// refused create leaves nothing held and a refused release keeps the id for
// the next try. Also the two commands' answers.
#include "display_sleep_guard.h"

#include <gtest/gtest.h>

#include <deque>

#include "command_dispatcher.h"
#include "power_commands.h"

namespace plumo {
namespace {

// Answers each call with the next scripted code (0 when none is left) and
// hands out ids 41, 42, ...
class FakePowerAssertions : public PowerAssertions {
 public:
  std::string create_call_name() const override { return "Create"; }
  std::string release_call_name() const override { return "Release"; }
  int32_t create(const std::string& name, uint32_t& id) override {
    calls.push_back("create " + name);
    int32_t code = next_code();
    if (code == 0) id = ++last_id;
    return code;
  }
  int32_t release(uint32_t id) override {
    calls.push_back("release " + std::to_string(id));
    return next_code();
  }

  std::deque<int32_t> codes;
  std::vector<std::string> calls;
  uint32_t last_id = 40;

 private:
  int32_t next_code() {
    if (codes.empty()) return 0;
    int32_t code = codes.front();
    codes.pop_front();
    return code;
  }
};

struct Step {
  const char* command;  // "prevent" or "allow"
  int32_t system_code;  // what the system answers if called
  std::string error;    // the command's error text, empty for null
  std::vector<std::string> new_calls, new_lines;
};

struct DisplaySleepGuardTest : ::testing::Test {
  DisplaySleepGuardTest() {
    auto owned = std::make_unique<FakePowerAssertions>();
    fake = owned.get();
    add_power_commands(dispatcher, std::make_shared<DisplaySleepGuard>(
                                       std::move(owned), [this](const std::string& line) { lines.push_back(line); }));
  }

  void run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.command);
      fake->codes = {step.system_code};
      fake->calls.clear();
      lines.clear();
      CommandResult result =
          dispatcher.dispatch({std::string(step.command) + "_display_sleep", nlohmann::json::object()});
      EXPECT_EQ(result.ok ? std::string() : result.error, step.error);
      if (result.ok) EXPECT_EQ(result.value, nullptr);
      EXPECT_EQ(fake->calls, step.new_calls);
      EXPECT_EQ(lines, step.new_lines);
    }
  }

  FakePowerAssertions* fake;
  std::vector<std::string> lines;
  CommandDispatcher dispatcher;
};

const std::string kCreate = "create Plumo is actively casting";

TEST_F(DisplaySleepGuardTest, RepeatedPreventsHoldOneAssertionThatOneAllowEnds) {
  run({
      {"allow", 0, "", {}, {}},
      {"prevent", 0, "", {kCreate}, {"[power] Display sleep prevented (assertion 41)"}},
      {"prevent", 0, "", {}, {}},
      {"allow", 0, "", {"release 41"}, {"[power] Display sleep allowed (released assertion 41)"}},
      {"allow", 0, "", {}, {}},
      {"prevent", 0, "", {kCreate}, {"[power] Display sleep prevented (assertion 42)"}},
  });
}

TEST_F(DisplaySleepGuardTest, RefusalsLeaveTheStateAsItWasAndTheNextCallTriesAgain) {
  run({
      {"prevent", -536870211, "Create failed: -536870211", {kCreate}, {}},
      {"allow", 0, "", {}, {}},
      {"prevent", 0, "", {kCreate}, {"[power] Display sleep prevented (assertion 41)"}},
      {"allow", 9, "Release failed: 9", {"release 41"}, {}},
      {"prevent", 0, "", {}, {}},
      {"allow", 0, "", {"release 41"}, {"[power] Display sleep allowed (released assertion 41)"}},
  });
}

}  // namespace
}  // namespace plumo
