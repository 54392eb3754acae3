/*
 * Samples the stripe's cells at their centres, row by row, and packs each row into a 32-bit word,
 * giving up at the first grey cell.
 */
#include "stripe_reader.h"

namespace plumo::bench {
namespace {

constexpr double kDarkBelow = 80;
constexpr double kLightAbove = 175;

}  // namespace

CellCentre StripeCellCentre(int row, int bit) {
  // Row 1, bit 0 gives u = 0.5 / 32 = 0.015625 and v = 1.5 * 0.08 / 2 = 0.06.
  return {(bit + 0.5) / kStripeBits, ((row + 0.5) * kStripeHeight) / kStripeRows};
}

std::optional<Stripe> ReadStripe(const LumaSampler& sample) {
  uint32_t words[kStripeRows] = {};
  for (int row = 0; row < kStripeRows; ++row) {
    for (int bit = 0; bit < kStripeBits; ++bit) {
      const CellCentre centre = StripeCellCentre(row, bit);
      const double luma = sample(centre.u, centre.v);
      if (luma > kDarkBelow && luma < kLightAbove) return std::nullopt;
      words[row] = (words[row] << 1) | (luma >= kLightAbove ? 1u : 0u);
    }
  }
  return Stripe{words[0], words[1]};
}

}  // namespace plumo::bench
