// The answer a command gives when the page's request cannot be carried out.
// Commands throw it from any depth; the handler wrapper turns it into the
// plain error text that the page's call fails with. Any other exception is an
// abnormal failure (a fault in the host or the receiver), not an answer.
#pragma once

#include <stdexcept>
#include <string>

namespace plumo {

class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace plumo
