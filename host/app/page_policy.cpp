/*
 * Reads the two address lists out of the page policy's JSON text, all or nothing: both must be
 * present and hold only texts, though either may be empty.
 */
#include "host/app/page_policy.h"

#include <nlohmann/json.hpp>

namespace plumo {

namespace {

// The texts of the list `name`; false when there is no such list of texts.
bool read_texts(const nlohmann::json& document, const char* name, std::vector<std::string>& texts) {
  const auto list = document.find(name);
  if (list == document.end() || !list->is_array()) return false;
  for (const auto& text : *list) {
    if (!text.is_string()) return false;
    texts.push_back(text.get<std::string>());
  }
  return true;
}

}  // namespace

PagePolicyReading read_page_policy(std::string_view json) {
  // With exceptions off, malformed JSON gives a discarded value, which is no object and so fails
  // the next test.
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object()) return {{}, {}, "not a JSON object"};
  PagePolicyReading reading;
  for (const auto& [name, texts] :
       {std::pair{"leaveAddresses", &reading.leave_addresses}, std::pair{"scriptOrigins", &reading.script_origins}}) {
    // Returns a fresh reading, so entries already collected do not travel with the error.
    if (!read_texts(document, name, *texts)) return {{}, {}, std::string("no list of texts \"") + name + "\""};
  }
  return reading;
}

}  // namespace plumo
