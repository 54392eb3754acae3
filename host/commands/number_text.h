// Numbers as the host's log lines write them: plain decimal, never an
// exponent. A 64-bit float takes the shortest form that reads back to the
// same value, and an integral one has no fraction part (1280, not 1280.0), so
// a line shows exactly the value the page sent.
#pragma once

#include <string>

namespace plumo {

std::string decimal_text(double value);

}  // namespace plumo
