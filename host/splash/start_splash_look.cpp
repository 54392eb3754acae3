// Reads the page build's description of its splash; see start_splash_look.h.
#include "host/splash/start_splash_look.h"

#include <nlohmann/json.hpp>

namespace plumo {

namespace {

// "#RRGGBB", either letter case.
std::optional<RgbColour> colour_of(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  // Exactly seven characters, so short forms such as "#FFF" are refused.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int channels[3];
  for (int i = 0; i < 3; ++i) {
    const std::string pair = text.substr(1 + 2 * i, 2);
    // std::stoi alone would also take a sign or leading space, such as "+1", so both characters
    // must be hex digits first.
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    channels[i] = std::stoi(pair, nullptr, 16);
  }
  // For example, "#1E3A2E" gives channels 30, 58 and 46, or about 0.118, 0.227 and 0.180.
  return RgbColour{channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0};
}

StartSplashLookReading refused(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

StartSplashLookReading read_start_splash_look(std::string_view json) {
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  // Malformed text does not throw; it gives a discarded value, which is not an object and is
  // refused here too.
  if (!document.is_object()) return refused("not a JSON object");
  StartSplashLook look;
  const char* const colour_keys[] = {"backdrop", "mark"};
  RgbColour* const colours[] = {&look.backdrop, &look.mark};
  for (int i = 0; i < 2; ++i) {
    // A missing key yields JSON null, which colour_of refuses like any other value that is not a
    // string. The backdrop is checked first, so it is the one named when both are bad.
    const auto colour = colour_of(document.value(colour_keys[i], nlohmann::json()));
    if (!colour) return refused(std::string("\"") + colour_keys[i] + "\" is not a colour of the form #RRGGBB");
    *colours[i] = *colour;
  }
  const nlohmann::json path = document.value("markPath", nlohmann::json());
  if (!path.is_string()) return refused("\"markPath\" is missing");
  auto outline = read_svg_path(path.get<std::string>());
  // An empty path is readable but has no steps, so it is refused as well.
  if (!outline || outline->empty()) return refused("\"markPath\" is not a path of lines and arcs");
  look.mark_outline = std::move(*outline);
  return {std::move(look), {}};
}

}  // namespace plumo
