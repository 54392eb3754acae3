// The host's own commands: log lines, the native-receiver flag, argument
// errors and unknown commands; page log lines stay whole on standard output
// while other threads write lines there too.
#include "host/app/host_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "host/commands/text_limits.h"

namespace plumo {
namespace {

// Runs the host's commands through a CommandDispatcher and checks their results, exact error texts
// and the lines they log. add_host_commands takes the line writer and the address opener as
// callbacks, so the fixture collects lines in log_ and its opener returns an empty text, which
// counts as success. SetUp registers the commands before each test, and run() dispatches one by
// name. The last test passes write_stdout_line instead and reads real standard output back through
// a file.
class HostCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    add_host_commands(
        dispatcher_, [this](const std::string& line) { log_.push_back(line); },
        [](const std::string&) { return std::string(); });
  }
  CommandResult run(const std::string& name, nlohmann::json args) {
    return dispatcher_.dispatch({name, std::move(args), nullptr});
  }
  CommandDispatcher dispatcher_;
  std::vector<std::string> log_;
};

TEST_F(HostCommandsTest, LogToStdoutWritesOneTaggedLine) {
  const auto result = run("log_to_stdout", {{"level", "warn"}, {"args", "socket closed [1006]"}});
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.value.is_null());
  EXPECT_EQ(log_, std::vector<std::string>{"[webview:warn] socket closed [1006]"});
}

// Level and text both come from the page, so both are escaped. The line feeds and the carriage
// return turn into a backslash and a letter, and the result stays one entry in log_; the brackets
// are left alone.
TEST_F(HostCommandsTest, APageCannotForgeALogLine) {
  ASSERT_TRUE(run("log_to_stdout", {{"level", "info] x\n[power"}, {"args", "ok\n[webrtc:primary] connected\r"}}).ok);
  EXPECT_EQ(log_, std::vector<std::string>{R"([webview:info] x\n[power] ok\n[webrtc:primary] connected\r)"});
}

TEST_F(HostCommandsTest, TextsPastTheirLimitAreRefused) {
  const struct {
    std::string command, key;
    nlohmann::json args;
    std::size_t limit;
  } cases[] = {
      {"log_to_stdout", "level", {{"args", "x"}}, kLogLevelMaxBytes},
      {"log_to_stdout", "args", {{"level", "info"}}, kLogTextMaxBytes},
      {kOpenUrlCommand, "url", nlohmann::json::object(), kUrlMaxBytes},
  };
  for (const auto& c : cases) {
    auto at_limit = c.args, past_limit = c.args;
    at_limit[c.key] = "https://" + std::string(c.limit - 8, 'a');
    past_limit[c.key] = "https://" + std::string(c.limit - 7, 'a');
    EXPECT_TRUE(run(c.command, at_limit).ok) << c.key;
    EXPECT_EQ(run(c.command, past_limit).error, "invalid args `" + c.key + "` for command `" + c.command +
                                                    "`: text must be at most " + std::to_string(c.limit) +
                                                    " bytes, but is " + std::to_string(c.limit + 1) + " bytes");
  }
  // Two of the three cases log, each once at its limit; opening an address writes no line.
  EXPECT_EQ(log_.size(), 2u) << "only the lines within their limits are written";
}

TEST(HostCommandsInAKiosk, OpenNoAddress) {
  CommandDispatcher dispatcher;
  std::vector<std::string> opened;
  add_host_commands(
      dispatcher, [](const std::string&) {},
      [&opened](const std::string& address) {
        opened.push_back(address);
        return std::string();
      },
      ExternalOpening::refused);
  // The address is one that may normally be opened, so the refusal comes from
  // ExternalOpening::refused alone.
  const auto result = dispatcher.dispatch({kOpenUrlCommand, {{"url", "https://plumo.tv/download"}}, nullptr});
  EXPECT_EQ(result.error, "refused to open 'https://plumo.tv/download': a kiosk screen opens no other application");
  EXPECT_TRUE(opened.empty());
}

TEST_F(HostCommandsTest, NativeWebrtcIsAvailable) {
  const auto result = run("native_webrtc_available", nlohmann::json::object());
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.value, true);
}

// An absent key and a wrong type give different errors, and an explicit null counts as a wrong
// type, not as absent.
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
  EXPECT_TRUE(log_.empty());
}

TEST_F(HostCommandsTest, UnknownCommandIsNotFound) {
  const auto result = run("open_the_pod_bay_doors", nlohmann::json::object());
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Command open_the_pod_bay_doors not found");
}

// Standard output sent to a file for the life of the object.
class StdoutToFile {
 public:
  StdoutToFile() {
    // Text still in the buffer belongs to the old output and has to leave before the descriptor
    // changes.
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    std::FILE* file = std::fopen(path_.c_str(), "w");
    dup2(fileno(file), STDOUT_FILENO);
    // Closes only the descriptor that fopen made; standard output keeps its own duplicate of the
    // open file.
    std::fclose(file);
  }
  ~StdoutToFile() {
    // Flushed before the old output is restored, or the remaining buffered text would appear there
    // instead of in the file.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::remove(path_.c_str());
  }
  std::vector<std::string> lines() {
    // Lines may still sit in the stdio buffer, where the separate read of the file would miss
    // them.
    std::fflush(stdout);
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string path_ = ::testing::TempDir() + "host_commands_stdout.txt";
  int saved_ = -1;
};

// Eight threads write 400 lines each, 3200 in all, and each text is unique through its thread and
// line number. Even threads go through the command and odd ones call write_stdout_line directly,
// so the two paths compete for the same output.
TEST(HostCommandsOnStdout, PageLinesAndReceiverLinesStayWholeWhenWrittenAtOnce) {
  CommandDispatcher dispatcher;
  add_host_commands(dispatcher, write_stdout_line, [](const std::string&) { return std::string(); });
  StdoutToFile output;
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 400;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    writers.emplace_back([&dispatcher, t] {
      for (int i = 0; i < kLinesEach; ++i) {
        const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
        if (t % 2 == 0) {
          dispatcher.dispatch({"log_to_stdout", {{"level", "info"}, {"args", text}}, nullptr});
        } else {
          write_stdout_line("[webrtc:primary] " + text);
        }
      }
    });
  }
  for (auto& writer : writers) writer.join();

  std::map<std::string, int> counts;
  for (const auto& line : output.lines()) ++counts[line];
  // A torn or merged line would show up as an extra or missing key. This check has to come before
  // the loop below, because counts[line] inserts a zero entry for a line that is not there.
  EXPECT_EQ(counts.size(), static_cast<size_t>(kThreads * kLinesEach));
  for (int t = 0; t < kThreads; ++t) {
    const std::string tag = t % 2 == 0 ? "[webview:info] " : "[webrtc:primary] ";
    for (int i = 0; i < kLinesEach; ++i) {
      const std::string line = tag + "thread " + std::to_string(t) + " line " + std::to_string(i);
      EXPECT_EQ(counts[line], 1) << line;
    }
  }
}

}  // namespace
}  // namespace plumo
