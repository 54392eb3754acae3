// The one thing a receiver's callbacks need from the host: sending a named
// event with a JSON payload to every page subscriber of that name. Safe to
// call from any thread; a failure to deliver is the emitter's own business and
// never reaches the caller.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace plumo {

class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(const std::string& event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace plumo
