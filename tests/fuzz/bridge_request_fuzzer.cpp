// Feeds any text to the bridge's request decoder, as the page (or a script
// injected into it) could send it, then reads every argument the request
// carries with each of the argument reader's types, and encodes the answers.
// Properties: nothing but CommandError escapes a reader, its text names the
// key and the command, an integer read is the record's own value, and every
// answer is JSON that reads back as what was answered.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/argument_reader.h"
#include "bridge/command_error.h"
#include "platform/bridge_message.h"
#include "tests/fuzz/fuzz_check.h"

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
  read_or_refuse(request.name, key, [&] { reader.text(name); });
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = plumo::decode_bridge_request(text, kBridgeKey);
  if (!decoded.accepted) {
    FUZZ_CHECK(decoded.error == plumo::kMalformedRequestError || decoded.error == plumo::kRefusedKeyError);
    return 0;
  }
  std::vector<std::string> keys{"role"};
  if (decoded.request.args.is_object()) {
    for (const auto& item : decoded.request.args.items()) keys.push_back(item.key());
  }
  for (const auto& key : keys) {
    // A key with a NUL in it cannot be asked for by name; the commands never do.
    if (key.find('\0') == std::string::npos) read_every_type(decoded.request, key);
  }
  check_answer_round_trip(plumo::CommandResult::success(decoded.request.args));
  return 0;
}
