// Reads the phone simulator's stamped stripe: two rows of 32 black/white
// cells along the top of its test picture, the first the sending time (Unix
// milliseconds, low 32 bits), the second the frame number, most significant
// bit first. The same layout and thresholds as the page's own reader
// (tools/phone-sim/page/stripe-layout.js), so a cell that is neither clearly
// dark nor clearly light (a frame caught mid-update) reads as nothing rather
// than as a wrong number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace plumo::bench {

struct Stripe {
  uint32_t time_low32 = 0;
  uint32_t frame = 0;
  bool operator==(const Stripe&) const = default;
};

inline constexpr int kStripeBits = 32;
inline constexpr int kStripeRows = 2;
// Share of the picture height the stripe takes, from the top edge.
inline constexpr double kStripeHeight = 0.08;

// Centre of a cell as a share of the picture's width (u) and height (v).
struct CellCentre {
  double u;
  double v;
};
CellCentre StripeCellCentre(int row, int bit);

// Luminance (0-255) of the picture at (u, v), both in [0, 1] from the top-left corner.
using LumaSampler = std::function<double(double u, double v)>;

// The stripe, or nothing when any cell is neither clearly dark nor light.
std::optional<Stripe> ReadStripe(const LumaSampler& sample);

}  // namespace plumo::bench
