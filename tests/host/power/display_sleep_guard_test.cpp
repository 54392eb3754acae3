// The display-sleep guard's two states on a fake of the power assertions:
// at most one assertion however often the page asks, one release ends it, a
// refused create leaves nothing held and a refused release keeps the id for
// the next try. Also the two commands' answers, which wait for the system
// without holding up other commands, and the fallback from one mechanism to
// the next.
#include "host/power/display_sleep_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <utility>

#include "host/commands/command_dispatcher.h"
#include "host/power/fallback_power_assertions.h"
#include "host/power/power_commands.h"

namespace plumo {
namespace {

// Answers each call with the next scripted code (0 when none is left) and
// hands out ids 41, 42, ...; at once, or, when `deferred`, only when the test
// calls answer_pending().
class FakePowerAssertions : public PowerAssertions {
 public:
  // The name appears in the results, which lets the fallback test tell several fakes apart.
  explicit FakePowerAssertions(std::string mechanism = "Fake") : mechanism_(std::move(mechanism)) {}

  // The call is recorded before it is answered, so a deferred request is visible at once. The id
  // grows only on success: after a refused first create, the next one still gets 41.
  void create(const std::string& name, PowerAssertionDone done) override {
    calls.push_back("create " + name);
    int32_t code = next_code();
    answer(code == 0 ? PowerAssertionResult::success(mechanism_, ++last_id)
                     : PowerAssertionResult::failure(mechanism_ + ".Create", code),
           std::move(done));
  }
  // Unlike a create, a failed release is reported without the mechanism's name, hence "Release
  // failed: 9" in the steps below.
  void release(uint32_t id, PowerAssertionDone done) override {
    calls.push_back("release " + std::to_string(id));
    int32_t code = next_code();
    answer(code == 0 ? PowerAssertionResult::success(mechanism_) : PowerAssertionResult::failure("Release", code),
           std::move(done));
  }
  const std::string& mechanism_name() const { return mechanism_; }
  // The list is emptied before the answers run, because an answer can make the guard send its next
  // request, which adds to pending_. That new entry waits for the next call, and the loop does not
  // walk a vector that is growing.
  void answer_pending() {
    auto answers = std::exchange(pending_, {});
    for (auto& answer : answers) answer();
  }

  std::deque<int32_t> codes;
  std::vector<std::string> calls;
  uint32_t last_id = 40;
  bool deferred = false;

 private:
  int32_t next_code() {
    if (codes.empty()) return 0;
    int32_t code = codes.front();
    codes.pop_front();
    return code;
  }
  void answer(PowerAssertionResult result, PowerAssertionDone done) {
    if (!deferred) return done(result);
    // The result and callback are captured by value, since both parameters are gone when the
    // answer finally runs.
    pending_.push_back([result, done] { done(result); });
  }

  std::string mechanism_;
  std::vector<std::function<void()>> pending_;
};

// The expected calls and lines are those added by this step alone, as run() clears both records
// before each one.
struct Step {
  const char* command;  // "prevent" or "allow"
  int32_t system_code;  // what the system answers if called
  std::string error;    // the command's error text, empty for null
  std::vector<std::string> new_calls, new_lines;
};

// The guard owns the fake; the raw pointer stays usable while the dispatcher's commands keep the
// guard alive. The dispatcher is declared last and so destroyed first, before the lines the guard
// logs to.
struct DisplaySleepGuardTest : ::testing::Test {
  DisplaySleepGuardTest() {
    auto owned = std::make_unique<FakePowerAssertions>();
    fake = owned.get();
    add_power_commands(dispatcher, std::make_shared<DisplaySleepGuard>(
                                       std::move(owned), [this](const std::string& line) { lines.push_back(line); }));
  }

  // The guard is not reset between steps, so each step starts from the state the earlier ones
  // left, and their order is part of the test.
  void run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.command);
      // The code is replaced, not appended: a step that makes no system call leaves its code
      // unused, and that must not answer a later step.
      fake->codes = {step.system_code};
      fake->calls.clear();
      lines.clear();
      CommandResult result =
          dispatcher.dispatch({std::string(step.command) + "_display_sleep", nlohmann::json::object()});
      EXPECT_EQ(result.ok ? std::string() : result.error, step.error);
      if (result.ok) {
        EXPECT_EQ(result.value, nullptr);
      }
      EXPECT_EQ(fake->calls, step.new_calls);
      EXPECT_EQ(lines, step.new_lines);
    }
  }

  FakePowerAssertions* fake;
  std::vector<std::string> lines;
  CommandDispatcher dispatcher;
};

const std::string kCreate = "create Plumo is actively casting";
const std::string kHeld = "[power] Display sleep held through Fake";

// An allow with nothing held and a second prevent both succeed without a system call. The last
// prevent needs a new assertion, so it gets the id 42.
TEST_F(DisplaySleepGuardTest, RepeatedPreventsHoldOneAssertionThatOneAllowEnds) {
  run({
      {"allow", 0, "", {}, {}},
      {"prevent", 0, "", {kCreate}, {kHeld, "[power] Display sleep prevented (assertion 41)"}},
      {"prevent", 0, "", {}, {}},
      {"allow", 0, "", {"release 41"}, {"[power] Display sleep allowed (released assertion 41)"}},
      {"allow", 0, "", {}, {}},
      {"prevent", 0, "", {kCreate}, {kHeld, "[power] Display sleep prevented (assertion 42)"}},
  });
}

// After the refused create nothing is held, so the allow makes no call. After the refused release
// 41 is still held: the next prevent has nothing to do, and the next allow releases 41 again.
// Refusals reach the caller as an error and write no log line here.
TEST_F(DisplaySleepGuardTest, RefusalsLeaveTheStateAsItWasAndTheNextCallTriesAgain) {
  run({
      {"prevent", -536870211, "Fake.Create failed: -536870211", {kCreate}, {}},
      {"allow", 0, "", {}, {}},
      {"prevent", 0, "", {kCreate}, {kHeld, "[power] Display sleep prevented (assertion 41)"}},
      {"allow", 9, "Release failed: 9", {"release 41"}, {}},
      {"prevent", 0, "", {}, {}},
      {"allow", 0, "", {"release 41"}, {"[power] Display sleep allowed (released assertion 41)"}},
  });
}

// Zero is a valid id, so the guard may not use it to mean that nothing is held.
TEST_F(DisplaySleepGuardTest, AnAssertionWithTheIdZeroIsHeldAndReleasedLikeAnyOther) {
  fake->last_id = std::numeric_limits<uint32_t>::max();  // the next id wraps to 0
  run({
      {"prevent", 0, "", {kCreate}, {kHeld, "[power] Display sleep prevented (assertion 0)"}},
      {"prevent", 0, "", {}, {}},
      {"allow", 0, "", {"release 0"}, {"[power] Display sleep allowed (released assertion 0)"}},
  });
}

// The first prevent goes to the system and the other two requests wait. Its answer settles both
// prevents, as the second finds the assertion already held, and then sends the release. That
// answer is deferred too, so the allow completes only with the second answer_pending().
TEST_F(DisplaySleepGuardTest, CommandsAnswerWhenTheSystemDoesAndRunInTheOrderAsked) {
  fake->deferred = true;
  std::vector<std::string> answers;
  // This form of dispatch takes a callback and returns without waiting. The command is captured as
  // a pointer, which is fine because only string literals are passed.
  auto ask = [&](const char* command) {
    dispatcher.dispatch({std::string(command) + "_display_sleep", nlohmann::json::object()},
                        [&answers, command](CommandResult result) {
                          answers.push_back(std::string(command) + (result.ok ? " ok" : " " + result.error));
                        });
  };
  ask("prevent");
  ask("prevent");
  ask("allow");
  EXPECT_TRUE(answers.empty()) << "nothing answers before the system";
  EXPECT_EQ(fake->calls, std::vector<std::string>{kCreate}) << "one request at a time";
  fake->answer_pending();
  EXPECT_EQ(answers, (std::vector<std::string>{"prevent ok", "prevent ok"}));
  EXPECT_EQ(fake->calls, (std::vector<std::string>{kCreate, "release 41"}));
  fake->answer_pending();
  EXPECT_EQ(answers, (std::vector<std::string>{"prevent ok", "prevent ok", "allow ok"}));
  EXPECT_EQ(lines, (std::vector<std::string>{kHeld, "[power] Display sleep prevented (assertion 41)",
                                             "[power] Display sleep allowed (released assertion 41)"}));
}

// Three mechanisms in order; each case scripts their answers to the create.
TEST(FallbackPowerAssertions, TheFirstMechanismThatHoldsIsUsedAndReleasesIt) {
  // Any code other than 0 moves on to the next mechanism. When all three refuse, the caller gets
  // the first one's error, 9 in the last case, not the last one's. A "trying" line is logged only
  // where a next mechanism exists, so the refusal by X11 adds none.
  const struct {
    std::vector<int32_t> create_codes;  // per mechanism; unused ones are never asked
    std::string error;                  // the prevent's answer, empty for null
    std::vector<std::string> lines;
    const char* releaser;  // the mechanism asked to release, if any
  } cases[] = {
      {{0, 0, 0},
       "",
       {"[power] Display sleep held through Service", "[power] Display sleep prevented (assertion 41)"},
       "Service"},
      {{2, 0, 0},
       "",
       {"[power] Service.Create failed: 2; trying Toolkit", "[power] Display sleep held through Toolkit",
        "[power] Display sleep prevented (assertion 41)"},
       "Toolkit"},
      {{-1, -1, 0},
       "",
       {"[power] Service.Create failed: -1; trying Toolkit", "[power] Toolkit.Create failed: -1; trying X11",
        "[power] Display sleep held through X11", "[power] Display sleep prevented (assertion 41)"},
       "X11"},
      {{9, -1, -1},
       "Service.Create failed: 9",
       {"[power] Service.Create failed: 9; trying Toolkit", "[power] Toolkit.Create failed: -1; trying X11"},
       nullptr},
  };
  for (const auto& c : cases) {
    // On success the second-to-last line names the mechanism that holds, which labels the case; a
    // failed case is labelled by its error. A new success case therefore needs at least two lines.
    SCOPED_TRACE(c.error.empty() ? std::string(c.lines[c.lines.size() - 2]) : c.error);
    std::vector<FakePowerAssertions*> fakes;
    std::vector<FallbackPowerAssertions::Mechanism> mechanisms;
    for (const char* name : {"Service", "Toolkit", "X11"}) {
      auto fake = std::make_unique<FakePowerAssertions>(name);
      // The number of fakes so far is the index of this mechanism's code, so it has to be read
      // before the push below.
      fake->codes = {c.create_codes[fakes.size()]};
      fakes.push_back(fake.get());
      // Ownership moves into the list here, which is why the raw pointer was stored first. The
      // pointers stay good as long as the guard lives.
      mechanisms.push_back({name, std::move(fake)});
    }
    std::vector<std::string> lines;
    auto log = [&lines](const std::string& line) { lines.push_back(line); };
    // The fallback and the guard log to the same list, so the expected lines also fix their order:
    // the choice of mechanism comes before the guard's own line.
    DisplaySleepGuard guard(std::make_unique<FallbackPowerAssertions>(std::move(mechanisms), log), log);
    // Success is answered with no value, which reads as "" below. Starting from a text makes a
    // callback that never ran fail the comparison instead of looking like success.
    std::optional<std::string> error = "unanswered";
    guard.prevent([&error](std::optional<std::string> answered) { error = std::move(answered); });
    EXPECT_EQ(error.value_or(""), c.error);
    EXPECT_EQ(lines, c.lines);
    // In the last case nothing is held, so this allow may not reach any mechanism.
    guard.allow([](std::optional<std::string>) {});
    for (FakePowerAssertions* fake : fakes) {
      const bool released = std::find(fake->calls.begin(), fake->calls.end(), "release 41") != fake->calls.end();
      // All three fakes are checked, so a release sent to the wrong mechanism fails as surely as
      // one that was never sent.
      EXPECT_EQ(released, c.releaser != nullptr && fake->mechanism_name() == c.releaser) << fake->mechanism_name();
    }
  }
}

}  // namespace
}  // namespace plumo
