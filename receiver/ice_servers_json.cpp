/*
 * Parses the text once without exceptions, then walks the array entry by entry, checking the type
 * of a value before reading it. A failure of the whole text is logged and gives an empty list,
 * while an unusable entry is dropped silently and the others still count.
 */
#include "ice_servers_json.h"

#include <nlohmann/json.hpp>

#include "receiver/log.h"

namespace plumo {
namespace {

using nlohmann::json;

void log_parse_failure(const char *reason) {
  log_line("[plumo_receiver_c] Failed to parse ICE servers JSON: %s", reason);
}

std::vector<std::string> urls_of(const json &server) {
  const auto urls = server.find("urls");
  const json *value = urls != server.end() ? &*urls : nullptr;
  // The fallback depends on the key being present, not on its value: {"urls": [], "url": "stun:a"}
  // yields no URLs.
  if (value == nullptr) {
    const auto url = server.find("url");
    if (url != server.end()) value = &*url;
  }
  std::vector<std::string> result;
  if (value == nullptr) return result;
  if (value->is_string()) {
    result.push_back(value->get<std::string>());
  } else if (value->is_array()) {
    for (const auto &item : *value) {
      // Items that are not text are passed over, so ["stun:a", 5] yields one URL.
      if (item.is_string()) result.push_back(item.get<std::string>());
    }
  }
  return result;
}

std::optional<std::string> text_of(const json &server, const char *key) {
  const auto value = server.find(key);
  // Reading another type as a string would throw, so a number or null counts as absent.
  if (value == server.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

std::vector<sdk::IceServer> parse_ice_servers_json(const char *text) {
  std::vector<sdk::IceServer> servers;
  if (text == nullptr) {
    log_parse_failure("no text");
    return servers;
  }
  // With exceptions off, a syntax error comes back as a discarded value.
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    log_parse_failure("not valid JSON");
    return servers;
  }
  if (!document.is_array()) {
    log_parse_failure("not a JSON array");
    return servers;
  }
  for (const auto &entry : document) {
    if (!entry.is_object()) continue;
    sdk::IceServer server;
    server.urls = urls_of(entry);
    if (server.urls.empty()) continue;
    auto username = text_of(entry, "username");
    auto credential = text_of(entry, "credential");
    if (username && credential) {
      server.username = std::move(username);
      server.credential = std::move(credential);
    }
    servers.push_back(std::move(server));
  }
  return servers;
}

}  // namespace plumo
