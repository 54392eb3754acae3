// The host's own commands: log lines, the native-receiver flag, argument
// errors and unknown commands.
#include "app/host_commands.h"

#include <gtest/gtest.h>

#include <sstream>

namespace plumo {
namespace {

class HostCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_host_commands(dispatcher_, log_, [](const std::string&) { return std::string(); });
  }
  CommandResult run(const std::string& name, nlohmann::json args) {
    return dispatcher_.dispatch({name, std::move(args), nullptr});
  }
  CommandDispatcher dispatcher_;
  std::ostringstream log_;
};

TEST_F(HostCommandsTest, LogToStdoutWritesOneTaggedLine) {
  const auto result = run("log_to_stdout", {{"level", "warn"}, {"args", "socket closed [1006]"}});
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.value.is_null());
  EXPECT_EQ(log_.str(), "[webview:warn] socket closed [1006]\n");
}

TEST_F(HostCommandsTest, NativeWebrtcIsAvailable) {
  const auto result = run("native_webrtc_available", nlohmann::json::object());
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.value, true);
}

TEST_F(HostCommandsTest, ArgumentErrorsNameTheKeyAndCommand) {
  const struct {
    nlohmann::json args;
    const char* error;
  } cases[] = {
      {{{"args", "x"}},
       "invalid args `level` for command `log_to_stdout`: command log_to_stdout missing required key level"},
      {{{"level", "info"}},
       "invalid args `args` for command `log_to_stdout`: command log_to_stdout missing required key args"},
      {{{"level", 5}, {"args", "x"}},
       "invalid args `level` for command `log_to_stdout`: type must be string, but is number"},
      {{{"level", nullptr}, {"args", "x"}},
       "invalid args `level` for command `log_to_stdout`: type must be string, but is null"},
      {{{"level", "info"}, {"args", {1, 2}}},
       "invalid args `args` for command `log_to_stdout`: type must be string, but is array"},
  };
  for (const auto& c : cases) {
    const auto result = run("log_to_stdout", c.args);
    EXPECT_FALSE(result.ok) << c.args;
    EXPECT_EQ(result.error, c.error);
  }
  EXPECT_EQ(log_.str(), "");
}

TEST_F(HostCommandsTest, UnknownCommandIsNotFound) {
  const auto result = run("open_the_pod_bay_doors", nlohmann::json::object());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Command open_the_pod_bay_doors not found");
}

}  // namespace
}  // namespace plumo
