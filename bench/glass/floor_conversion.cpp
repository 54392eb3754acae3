/*
 * Turns an optional size into pipeline text, rebuilt from the parsed numbers.
 */
#include "floor_conversion.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace plumo::bench {

std::optional<std::string> FloorConversion(const std::string& size) {
  if (size.empty()) return "videoconvert";
  int width = 0;
  int height = 0;
  char tail = '\0';
  // "1280x720" fills two fields and passes; "1280x720p" also fills `tail`, making three, and is
  // refused.
  if (std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width <= 0 || height <= 0) {
    return std::nullopt;
  }
  // hardware_concurrency() may return 0, which the clamp raises to 1.
  return "videoconvertscale method=bilinear chroma-resampler=linear dither=none n-threads=" +
         std::to_string(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) +
         " ! video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height);
}

}  // namespace plumo::bench
