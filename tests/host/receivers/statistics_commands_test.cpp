// The statistics panel's commands on the fake receiver library: a role's
// figures come back as the JSON object the receiver gave, a role without a
// receiver is refused like every receiver command, and the page learns
// whether the screen started with the panel showing.
#include "host/receivers/statistics_commands.h"

#include <gtest/gtest.h>

#include "host/receivers/receiver_commands.h"
#include "tests/host/receivers/fake_receiver.h"
#include "tests/host/receivers/receiver_test_support.h"

namespace plumo::testing {
namespace {

struct StatisticsCommands {
  explicit StatisticsCommands(bool panel_at_start) {
    fake_receiver::reset();
    auto registry = std::make_shared<ReceiverRegistry>(events, log.sink());
    add_receiver_commands(dispatcher, registry, log.sink());
    add_statistics_commands(dispatcher, registry, panel_at_start);
  }
  CommandResult invoke(const std::string& name, nlohmann::json args) {
    return dispatcher.dispatch(CommandRequest{name, std::move(args), nullptr});
  }

  LineRecorder log;
  std::shared_ptr<RecordingEmitter> events = std::make_shared<RecordingEmitter>();
  CommandDispatcher dispatcher;
};

TEST(StatisticsCommandsTest, ReadsTheFiguresOfTheRolesReceiverOrRefusesARoleWithoutOne) {
  StatisticsCommands commands(false);
  ASSERT_TRUE(commands.invoke("create_peer_connection", {{"role", "primary"}, {"iceServersJson", "[]"}}).ok);
  const CommandResult read = commands.invoke("read_receiver_statistics", {{"role", "primary"}});
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value, (nlohmann::json{{"framesDecoded", 1}}));
  EXPECT_EQ(commands.invoke("read_receiver_statistics", {{"role", "secondary"}}).error,
            "No peer connection for role 'secondary'");
  EXPECT_EQ(commands.invoke("read_receiver_statistics", nlohmann::json::object()).error,
            "invalid args `role` for command `read_receiver_statistics`: command read_receiver_statistics missing "
            "required key role");
  EXPECT_EQ(fake_receiver::calls(), (std::vector<std::string>{"create []", "set_callbacks #1", "read_statistics #1"}));
}

TEST(StatisticsCommandsTest, TellsWhetherThePanelShowsAtStart) {
  for (const bool at_start : {false, true}) {
    const CommandResult answer = StatisticsCommands(at_start).invoke("statistics_panel_at_start", {});
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, at_start);
  }
}

}  // namespace
}  // namespace plumo::testing
