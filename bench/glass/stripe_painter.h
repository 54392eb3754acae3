// Paints the stamped stripe (see stripe_reader.h for its layout) and a moving
// bar into an I420 picture, for the benchmark's GStreamer phone: the same
// cells the browser phone draws on its canvas, so one grabber reads both.
#pragma once

#include <cstdint>

namespace plumo::bench {

// One 8-bit plane of a picture: its first byte, bytes per row and size in pixels.
struct Plane {
  uint8_t* data;
  int stride;
  int width;
  int height;
};

// Writes `time_low32` and `frame` into the stripe along the top of a picture
// whose planes are luma (full size) and the two chroma planes (half size in
// both directions): white and black cells, with neutral colour under them.
void PaintStripe(const Plane& luma, const Plane& chroma_u, const Plane& chroma_v, uint32_t time_low32, uint32_t frame);

// A light vertical bar below the stripe, a sixteenth of the width, at the place of
// frame `index`: every frame carries new content to encode, as a game's does.
void PaintBar(const Plane& luma, uint64_t index);

}  // namespace plumo::bench
