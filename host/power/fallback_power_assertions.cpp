/*
 * Walks the mechanisms by index, each refusal starting the next attempt from its own callback, and
 * remembers the one that succeeded so that release reaches it.
 */
#include "host/power/fallback_power_assertions.h"

namespace plumo {

FallbackPowerAssertions::FallbackPowerAssertions(std::vector<Mechanism> mechanisms, LineSink log)
    : mechanisms_(std::move(mechanisms)), log_(std::move(log)) {}

void FallbackPowerAssertions::create(const std::string& name, PowerAssertionDone done) {
  try_create(0, name, {}, std::move(done));
}

void FallbackPowerAssertions::try_create(std::size_t index, const std::string& name, PowerAssertionResult first_refusal,
                                         PowerAssertionDone done) {
  if (index == mechanisms_.size()) return done(first_refusal);
  mechanisms_[index].assertions->create(
      name, [this, index, name, first_refusal, done = std::move(done)](PowerAssertionResult result) {
        if (result.ok) {
          holder_ = index;
          return done(result);
        }
        if (index + 1 < mechanisms_.size()) {
          log_("[power] " + result.call + " failed: " + std::to_string(result.code) + "; trying " +
               mechanisms_[index + 1].name);
        }
        // Only the refusal at index 0 is carried along: if the first mechanism fails with 5 and
        // the second with 7, the caller gets 5.
        try_create(index + 1, name, index == 0 ? result : first_refusal, done);
      });
}

void FallbackPowerAssertions::release(uint32_t id, PowerAssertionDone done) {
  // With no holder recorded the release goes to the first mechanism. A refused release keeps the
  // holder, so a retry reaches the same one.
  mechanisms_[holder_.value_or(0)].assertions->release(id, [this, done = std::move(done)](PowerAssertionResult result) {
    if (result.ok) holder_.reset();
    done(result);
  });
}

}  // namespace plumo
