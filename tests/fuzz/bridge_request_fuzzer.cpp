// Feeds any text to the bridge's request decoder, as the page (or a script
// injected into it) could send it, then reads every argument the request
// carries with each of the argument reader's types, and finally dispatches it
// to the real receiver and event commands (on the fake receiver library and a
// fresh registry per input). Properties: nothing but CommandError escapes a
// reader, its text names the key and the command, an integer read is the
// record's own value, no command fails abnormally ("command X failed", an
// exception other than a refusal), every log line stays one line whatever
// the page's texts hold, and every answer is JSON that reads back as what
// was answered.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/argument_reader.h"
#include "host/commands/command_error.h"
#include "host/events/event_commands.h"
#include "host/events/event_hub.h"
#include "host/page/bridge_message.h"
#include "host/receivers/receiver_commands.h"
#include "host/receivers/receiver_registry.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/host/receivers/fake_receiver.h"

namespace {

using nlohmann::json;

constexpr std::string_view kBridgeKey = "fuzz-key";

void check_answer_round_trip(const plumo::CommandResult& result) {
  const json answer = json::parse(plumo::encode_bridge_answer(result));
  FUZZ_CHECK(answer.at("ok") == result.ok);
  if (result.ok) {
    FUZZ_CHECK(answer.at("value") == result.value);
  } else {
    FUZZ_CHECK(answer.at("error") == result.error);
  }
}

// Runs one typed read; a refusal must be the page-facing CommandError.
template <typename Read>
void read_or_refuse(const std::string& command, const std::string& key, Read read) {
  try {
    read();
  } catch (const plumo::CommandError& error) {
    const std::string expected_start = "invalid args `" + key + "` for command `" + command + "`: ";
    FUZZ_CHECK(std::string_view(error.what()).starts_with(expected_start));
    check_answer_round_trip(plumo::CommandResult::failure(error.what()));
  }
}

void read_every_type(const plumo::CommandRequest& request, const std::string& key) {
  const plumo::ArgumentReader reader(request.name, request.args);
  const char* name = key.c_str();
  read_or_refuse(request.name, key, [&] { FUZZ_CHECK(reader.text(name, 64).size() <= 64); });
  read_or_refuse(request.name, key, [&] { reader.number(name); });
  read_or_refuse(request.name, key, [&] { reader.object(name); });
  read_or_refuse(request.name, key, [&] {
    const int32_t value = reader.int32(name);
    FUZZ_CHECK(request.args.at(key) == json(value));
  });
  read_or_refuse(request.name, key, [&] {
    const uint32_t value = reader.uint32(name);
    FUZZ_CHECK(request.args.at(key) == json(value));
  });
}

// The page's commands as the host wires them, less the display-sleep pair,
// which talks to the session bus.
plumo::CommandResult dispatch_to_commands(const plumo::CommandRequest& request) {
  fake_receiver::reset();
  plumo::CommandDispatcher dispatcher;
  const auto hub = std::make_shared<plumo::EventHub>([](std::string) {});
  const plumo::LineSink one_line = [](const std::string& line) {
    FUZZ_CHECK(line.find_first_of("\n\r") == std::string::npos);
  };
  plumo::add_receiver_commands(dispatcher, std::make_shared<plumo::ReceiverRegistry>(hub, one_line), one_line);
  plumo::add_event_commands(dispatcher, hub);
  auto result = dispatcher.dispatch(request);
  fake_receiver::reset();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = plumo::decode_bridge_request(text, kBridgeKey);
  if (!decoded.accepted) {
    FUZZ_CHECK(decoded.error == plumo::kMalformedRequestError || decoded.error == plumo::kRefusedKeyError ||
               decoded.error == plumo::kOversizedRequestError);
    return 0;
  }
  std::vector<std::string> keys{"role"};
  if (decoded.request.args.is_object()) {
    for (const auto& item : decoded.request.args.items()) keys.push_back(item.key());
  }
  // Commands make their readers with their own registered name and ask for keys
  // by name, neither of which holds a NUL (a C text would end there).
  const auto has_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  for (const auto& key : keys) {
    if (!has_nul(decoded.request.name) && !has_nul(key)) read_every_type(decoded.request, key);
  }
  check_answer_round_trip(plumo::CommandResult::success(decoded.request.args));
  const auto result = dispatch_to_commands(decoded.request);
  FUZZ_CHECK(result.ok || !std::string_view(result.error).starts_with("command " + decoded.request.name + " failed"));
  check_answer_round_trip(result);
  return 0;
}
