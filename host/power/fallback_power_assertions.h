// Power assertions from the first of several mechanisms that works. A kiosk
// may run with a desktop's screen saver service, with only a session manager
// or a portal, or on a bare X server with neither; each mechanism is tried in
// the given order until one holds, and the release goes to the one that
// holds. Each refusal that leads to the next mechanism is logged:
// "[power] {call} failed: {code}; trying {next mechanism}". When every
// mechanism refuses, the first one's refusal is the answer: it is the one the
// system was expected to offer.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/power/display_sleep_guard.h"
#include "host/power/power_assertions.h"

namespace plumo {

class FallbackPowerAssertions : public PowerAssertions {
 public:
  struct Mechanism {
    std::string name;  // as the log shows it
    std::unique_ptr<PowerAssertions> assertions;
  };

  FallbackPowerAssertions(std::vector<Mechanism> mechanisms, LineSink log);

  // One call at a time (the guard's order); main thread.
  void create(const std::string& name, PowerAssertionDone done) override;
  void release(uint32_t id, PowerAssertionDone done) override;

 private:
  void try_create(std::size_t index, const std::string& name, PowerAssertionResult first_refusal,
                  PowerAssertionDone done);

  std::vector<Mechanism> mechanisms_;
  LineSink log_;
  std::optional<std::size_t> holder_;  // the mechanism holding the assertion
};

}  // namespace plumo
