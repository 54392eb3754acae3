// The floor's conversion to the screen's format: the parse-launch text of the
// pass the bare receiver converts, and when full screen also scales, each
// decoded picture in. Shared by floor_receiver and the display path's
// per-stage benchmark, which measures this same pass as its reference.
#pragma once

#include <optional>
#include <string>

namespace plumo::bench {

// The conversion, scaled to "WxH" in the same pass when `size` is given, with
// the settings of plumo-tv's own conversion (linear resampling, no dithering,
// up to four threads), so that the floor scales as cheaply as the receiver
// may; nothing for a malformed size.
std::optional<std::string> FloorConversion(const std::string& size);

}  // namespace plumo::bench
