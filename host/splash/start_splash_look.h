// How the host's start-up splash looks: the home screen's backdrop and the
// brand mark in its colour, exactly as the page's build describes its own
// splash in the asset "start-splash.json":
//   {"backdrop": "#1E3A2E", "mark": "#00CE93", "markPath": "M4 64a60 ..."}
// The page's build is the one place that knows the build's brand colours and
// the mark, so the host takes them from there instead of keeping a copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/splash/svg_path.h"

namespace plumo {

inline constexpr std::string_view kStartSplashAssetPath = "/start-splash.json";

struct RgbColour {
  double red = 0, green = 0, blue = 0;  // 0 to 1
};

struct StartSplashLook {
  RgbColour backdrop;
  RgbColour mark;
  std::vector<PathStep> mark_outline;  // in the mark's 128 by 128 box
};

// The look, or an error description that says what is wrong with `json`.
struct StartSplashLookReading {
  std::optional<StartSplashLook> look;
  std::string error;
};

StartSplashLookReading read_start_splash_look(std::string_view json);

}  // namespace plumo
