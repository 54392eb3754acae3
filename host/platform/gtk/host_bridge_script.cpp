/*
 * Builds the bridge script by filling the placeholders of the generated source: key and origin
 * first, then the start-up scripts, so that the text of those scripts is not searched for the
 * quoted placeholders.
 */
#include "host/platform/gtk/host_bridge_script.h"

#include <nlohmann/json.hpp>

namespace plumo {

extern const std::string_view kHostBridgeScriptSource;  // generated from host_bridge.js

namespace {
void replace_literal(std::string& script, std::string_view placeholder, std::string_view value) {
  // The quotes are replaced too, because dump() writes its own. Only the first occurrence is
  // filled.
  const std::string quoted = "\"" + std::string(placeholder) + "\"";
  const auto at = script.find(quoted);
  if (at != std::string::npos) script.replace(at, quoted.size(), nlohmann::json(std::string(value)).dump());
}
}  // namespace

std::string host_bridge_script(std::string_view bridge_key, std::string_view trusted_origin,
                               const std::vector<std::string>& start_scripts) {
  std::string script(kHostBridgeScriptSource);
  replace_literal(script, "__PLUMO_BRIDGE_KEY__", bridge_key);
  replace_literal(script, "__PLUMO_TRUSTED_ORIGIN__", trusted_origin);
  std::string blocks;
  // The newline before the brace keeps a script ending in a "//" comment from swallowing it.
  for (const auto& start_script : start_scripts) blocks += "{\n" + start_script + "\n}\n";
  constexpr std::string_view kStartScriptsPlace = "/*__PLUMO_START_SCRIPTS__*/";
  if (const auto at = script.find(kStartScriptsPlace); at != std::string::npos) {
    script.replace(at, kStartScriptsPlace.size(), blocks);
  }
  return script;
}

}  // namespace plumo
