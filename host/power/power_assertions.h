// The operating system's way to keep the display from dimming or sleeping
// while nobody touches the keyboard or mouse, reduced to what the
// display-sleep guard needs: take one such assertion under a name, and give
// it back. Each platform implements it once; the guard's tests use a fake.
#pragma once

#include <cstdint>
#include <string>

namespace plumo {

class PowerAssertions {
 public:
  virtual ~PowerAssertions() = default;

  // The names of the two system calls, as the guard's error texts show them.
  virtual std::string create_call_name() const = 0;
  virtual std::string release_call_name() const = 0;

  // Takes an assertion shown under name. Returns 0 and sets id (never 0) on
  // success, or the system's error code.
  virtual int32_t create(const std::string& name, uint32_t& id) = 0;
  // Gives the assertion back. Returns 0 on success, or the system's error code.
  virtual int32_t release(uint32_t id) = 0;
};

}  // namespace plumo
