#include "c_interface_host.h"

#include <thread>

#include "main_context_pump.h"

namespace plumo::testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

plumo_receiver_callbacks callbacks_for(ReceiverCallbackContext *context) {
  plumo_receiver_callbacks callbacks{};
  callbacks.on_local_description = [](const char *sdp, const char *, void *data) {
    auto *context = static_cast<ReceiverCallbackContext *>(data);
    std::lock_guard lock(context->mutex);
    context->offer = sdp;
  };
  callbacks.on_ice_candidate = [](const char *, const char *, int32_t, void *data) {
    ++static_cast<ReceiverCallbackContext *>(data)->candidates;
  };
  callbacks.on_connection_state = [](const char *state, void *data) {
    auto *context = static_cast<ReceiverCallbackContext *>(data);
    ++context->states;
    if (std::string(state) == "connected" || std::string(state) == "completed") context->connected = true;
  };
  callbacks.on_track = [](const char *, void *) {};
  callbacks.user_data = context;
  return callbacks;
}

std::string wait_for_offer(ReceiverCallbackContext &context) {
  const auto deadline = Clock::now() + 60s;
  while (Clock::now() < deadline) {
    {
      std::lock_guard lock(context.mutex);
      if (!context.offer.empty()) return context.offer;
    }
    std::this_thread::sleep_for(5ms);
  }
  return {};
}

std::unique_ptr<LoopbackSender> answer_with_sender(plumo_receiver *receiver, const std::string &offer,
                                                   SentVideoCodec codec, const SentPicture &picture) {
  auto sender = std::make_unique<LoopbackSender>(
      codec, picture,
      [receiver](const std::string &answer) {
        plumo_receiver_set_remote_description(receiver, answer.c_str(), "answer");
      },
      [receiver](int mline, const std::string &candidate) {
        plumo_receiver_add_ice_candidate(receiver, candidate.c_str(), "", mline);
      });
  sender->answer_offer(offer);
  return sender;
}

std::optional<nlohmann::json> read_statistics(plumo_receiver *receiver, Clock::duration limit) {
  struct Reply {
    std::mutex mutex;
    std::optional<std::string> json;
  };
  auto reply = std::make_shared<Reply>();
  plumo_receiver_read_statistics(
      receiver,
      [](const char *json, void *data) {
        auto *held = static_cast<std::shared_ptr<Reply> *>(data);
        {
          std::lock_guard lock((*held)->mutex);
          (*held)->json = json;
        }
        delete held;
      },
      new std::shared_ptr<Reply>(reply));
  std::string json;
  const bool answered = pump_until(
      [&] {
        std::lock_guard lock(reply->mutex);
        if (reply->json) json = *reply->json;
        return reply->json.has_value();
      },
      limit);
  if (!answered) return std::nullopt;
  nlohmann::json figures = nlohmann::json::parse(json, nullptr, false);
  if (!figures.is_object()) return std::nullopt;
  return figures;
}

}  // namespace plumo::testing
