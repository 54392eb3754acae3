#include "display_sleep_guard.h"

namespace plumo {

namespace {

constexpr const char* kAssertionName = "Plumo is actively casting";

std::string refusal(const std::string& call, int32_t code) { return call + " failed: " + std::to_string(code); }

}  // namespace

DisplaySleepGuard::DisplaySleepGuard(std::unique_ptr<PowerAssertions> assertions, LineSink log)
    : assertions_(std::move(assertions)), log_(std::move(log)) {}

std::optional<std::string> DisplaySleepGuard::prevent() {
  std::lock_guard lock(mutex_);
  if (held_id_ != 0) return std::nullopt;
  uint32_t id = 0;
  int32_t code = assertions_->create(kAssertionName, id);
  if (code != 0) return refusal(assertions_->create_call_name(), code);
  held_id_ = id;
  log_("[power] Display sleep prevented (assertion " + std::to_string(id) + ")");
  return std::nullopt;
}

std::optional<std::string> DisplaySleepGuard::allow() {
  std::lock_guard lock(mutex_);
  if (held_id_ == 0) return std::nullopt;
  int32_t code = assertions_->release(held_id_);
  if (code != 0) return refusal(assertions_->release_call_name(), code);
  log_("[power] Display sleep allowed (released assertion " + std::to_string(held_id_) + ")");
  held_id_ = 0;
  return std::nullopt;
}

}  // namespace plumo
