// Shared pieces of the receiver command tests: recorders for log lines and emitted
// events (both safe to use from receiver threads), and a dispatcher with the
// receiver and event commands wired to them and to the fake receiver library.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/commands/command_dispatcher.h"
#include "host/commands/log_line.h"
#include "host/events/event_emitter.h"
#include "host/events/event_hub.h"
#include "host/receivers/receiver_registry.h"

namespace plumo::testing {

class LineRecorder {
 public:
  LineSink sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Records each emission as the event name and its payload's JSON text.
class RecordingEmitter : public EventEmitter {
 public:
  struct Emission {
    std::string event, payload;
    bool operator==(const Emission&) const = default;
  };
  void emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mutex_);
    emissions_.push_back({event, payload.dump()});
  }
  std::vector<Emission> emissions() {
    std::lock_guard lock(mutex_);
    return emissions_;
  }

 private:
  std::mutex mutex_;
  std::vector<Emission> emissions_;
};

inline std::ostream& operator<<(std::ostream& out, const RecordingEmitter::Emission& emission) {
  return out << emission.event << " " << emission.payload;
}

// The receiver commands on a fresh registry, with the fake receiver library reset.
struct ReceiverCommandsFixture {
  ReceiverCommandsFixture();
  CommandResult invoke(const std::string& name, nlohmann::json args, NativeWindow window = nullptr);

  LineRecorder log;
  std::shared_ptr<RecordingEmitter> events = std::make_shared<RecordingEmitter>();
  CommandDispatcher dispatcher;
};

}  // namespace plumo::testing
