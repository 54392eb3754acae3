// Reads a command's arguments out of the page's JSON record, one typed key at
// a time, in the order the command needs them. The first key that is missing
// or of the wrong type throws CommandError with the page-facing text, so
// nothing after it runs:
//   "invalid args `{key}` for command `{command}`: command {command} missing required key {key}"
//   "invalid args `{key}` for command `{command}`: {mismatch}"
// The mismatch descriptions follow the JSON library's own wording for type
// errors ("type must be string, but is number"), extended for ranges:
//   "number must be an integer in int32 range, but is 90.0"
//   "text must be at most 64 bytes, but is 65 bytes"
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace plumo {

class ArgumentReader {
 public:
  ArgumentReader(std::string command, const nlohmann::json& args);

  // A JSON string of at most max_bytes bytes of UTF-8 (text_limits.h).
  std::string text(const char* key, std::size_t max_bytes) const;
  // Any JSON number, read as a 64-bit float.
  double number(const char* key) const;
  // A JSON integer from -2147483648 to 2147483647; fractions (even 90.0) are refused.
  int32_t int32(const char* key) const;
  // A JSON integer from 0 to 4294967295.
  uint32_t uint32(const char* key) const;
  // Any JSON object.
  const nlohmann::json& object(const char* key) const;

 private:
  const nlohmann::json& require(const char* key) const;
  [[noreturn]] void mismatch(const char* key, const std::string& description) const;
  int64_t integer_in(const char* key, int64_t low, int64_t high, const char* range_name) const;

  std::string command_;
  const nlohmann::json& args_;
};

}  // namespace plumo
