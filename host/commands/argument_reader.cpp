#include "host/commands/argument_reader.h"

#include "host/commands/command_error.h"

namespace plumo {

namespace {

std::string type_must_be(const char* wanted, const nlohmann::json& value) {
  return std::string("type must be ") + wanted + ", but is " + value.type_name();
}

}  // namespace

// The record is held by reference and must outlive the reader.
ArgumentReader::ArgumentReader(std::string command, const nlohmann::json& args)
    : command_(std::move(command)), args_(args) {}

// A record that is not a JSON object is reported like a missing key. No return follows the last
// call because mismatch never comes back.
const nlohmann::json& ArgumentReader::require(const char* key) const {
  if (args_.is_object()) {
    auto found = args_.find(key);
    if (found != args_.end()) return *found;
  }
  mismatch(key, "command " + command_ + " missing required key " + key);
}

void ArgumentReader::mismatch(const char* key, const std::string& description) const {
  throw CommandError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + description);
}

std::string ArgumentReader::text(const char* key, std::size_t max_bytes) const {
  const auto& value = require(key);
  if (!value.is_string()) mismatch(key, type_must_be("string", value));
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > max_bytes) {
    mismatch(key, "text must be at most " + std::to_string(max_bytes) + " bytes, but is " +
                      std::to_string(text.size()) + " bytes");
  }
  return text;
}

double ArgumentReader::number(const char* key) const {
  const auto& value = require(key);
  if (!value.is_number()) mismatch(key, type_must_be("number", value));
  return value.get<double>();
}

int64_t ArgumentReader::integer_in(const char* key, int64_t low, int64_t high, const char* range_name) const {
  const auto& value = require(key);
  if (!value.is_number()) mismatch(key, type_must_be("number", value));
  // An unsigned value is compared as unsigned, so one above the signed 64-bit maximum cannot wrap
  // to a negative number and pass. Its lower limit is not tested, which holds because both callers
  // pass a low of zero or less. For uint32, 4294967295 passes, 4294967296 fails on high and -1
  // fails on low; 90.0 is not an integer and fails as well.
  bool in_range = value.is_number_unsigned()
                      ? value.get<uint64_t>() <= static_cast<uint64_t>(high)
                      : value.is_number_integer() && value.get<int64_t>() >= low && value.get<int64_t>() <= high;
  if (!in_range) {
    mismatch(key, std::string("number must be an integer in ") + range_name + " range, but is " + value.dump());
  }
  return value.is_number_unsigned() ? static_cast<int64_t>(value.get<uint64_t>()) : value.get<int64_t>();
}

int32_t ArgumentReader::int32(const char* key) const {
  return static_cast<int32_t>(integer_in(key, INT32_MIN, INT32_MAX, "int32"));
}

uint32_t ArgumentReader::uint32(const char* key) const {
  return static_cast<uint32_t>(integer_in(key, 0, UINT32_MAX, "uint32"));
}

// Returns a reference into the argument record, valid only as long as that record.
const nlohmann::json& ArgumentReader::object(const char* key) const {
  const auto& value = require(key);
  if (!value.is_object()) mismatch(key, type_must_be("object", value));
  return value;
}

}  // namespace plumo
