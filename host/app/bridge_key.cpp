/*
 * Collects 16 random bytes and encodes them as text.
 */
#include "host/app/bridge_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "host/app/z85.h"

namespace plumo {

std::string generate_bridge_key() {
  std::array<uint8_t, 16> entropy{};
  size_t filled = 0;
  // getrandom() may return fewer bytes than asked: after 10, the next call asks for 6 at offset
  // 10. An interrupting signal only causes a retry.
  while (filled < entropy.size()) {
    const ssize_t got = getrandom(entropy.data() + filled, entropy.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "the operating system's entropy source failed");
    }
    filled += static_cast<size_t>(got);
  }
  return z85_encode(entropy);
}

}  // namespace plumo
