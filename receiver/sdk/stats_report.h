// A statistics report in the W3C WebRTC statistics shape: entries with an id,
// a type ("inbound-rtp", ...) and values under their W3C names.
#ifndef PLUMO_RECEIVER_SDK_STATS_REPORT_H
#define PLUMO_RECEIVER_SDK_STATS_REPORT_H

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plumo::sdk {

using StatsValue = std::variant<double, std::string>;

struct StatsEntry {
  std::string id;
  std::string type;
  std::map<std::string, StatsValue> values;

  std::optional<double> number(const std::string &name) const {
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<double>(it->second)) return std::nullopt;
    return std::get<double>(it->second);
  }
  std::optional<std::string> text(const std::string &name) const {
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
    return std::get<std::string>(it->second);
  }
};

// Entries in the stack's report order.
using StatsReport = std::vector<StatsEntry>;

}  // namespace plumo::sdk

#endif  // PLUMO_RECEIVER_SDK_STATS_REPORT_H
