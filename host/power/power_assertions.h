// The operating system's way to keep the display from dimming or sleeping
// while nobody touches the keyboard or mouse, reduced to what the
// display-sleep guard needs: take one such assertion under a name, and give
// it back. Each mechanism implements it once; the guard's tests use a fake.
//
// Both calls are asynchronous because the system's answer can take seconds
// (a slow or absent D-Bus service) and the caller is the main thread, which
// must keep drawing: `done` runs once, on the main thread, when the answer
// is in (or at once, for a mechanism that answers at once).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plumo {

// The answer to one create or release.
struct PowerAssertionResult {
  bool ok = false;
  uint32_t id = 0;        // a created assertion's id; any value, 0 included
  std::string mechanism;  // what holds the assertion, for the log
  std::string call;       // the refused call's name, when not ok
  int32_t code = 0;       // the system's error code when not ok; never 0 then

  static PowerAssertionResult success(std::string mechanism, uint32_t id = 0) {
    return {true, id, std::move(mechanism), {}, 0};
  }
  static PowerAssertionResult failure(std::string call, int32_t code) {
    return {false, 0, {}, std::move(call), code != 0 ? code : kUnspecifiedFailure};
  }

  // The code of a failure that the system reports without a code of its own.
  static constexpr int32_t kUnspecifiedFailure = -1;
};

using PowerAssertionDone = std::function<void(PowerAssertionResult result)>;

class PowerAssertions {
 public:
  virtual ~PowerAssertions() = default;

  // Takes an assertion shown under name.
  virtual void create(const std::string& name, PowerAssertionDone done) = 0;
  // Gives back the assertion that create handed out as id.
  virtual void release(uint32_t id, PowerAssertionDone done) = 0;
};

}  // namespace plumo
