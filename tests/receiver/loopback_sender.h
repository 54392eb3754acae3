// The phone's side for integration tests: a GStreamer pipeline that sends a
// live test picture and a tone through its own webrtcbin, answering the
// receiver's offer on loopback. Its answer and candidates arrive on
// webrtcbin's thread through the handlers.
#ifndef PLUMO_TESTS_RECEIVER_LOOPBACK_SENDER_H
#define PLUMO_TESTS_RECEIVER_LOOPBACK_SENDER_H

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace plumo::testing {

enum class SentVideoCodec { kH264, kVp8 };

class LoopbackSender {
 public:
  using AnswerHandler = std::function<void(const std::string &sdp)>;
  using CandidateHandler = std::function<void(int mline_index, const std::string &candidate)>;

  LoopbackSender(SentVideoCodec codec, AnswerHandler on_answer, CandidateHandler on_candidate);
  ~LoopbackSender();
  LoopbackSender(const LoopbackSender &) = delete;
  LoopbackSender &operator=(const LoopbackSender &) = delete;

  // Applies the receiver's offer and answers it.
  void answer_offer(const std::string &offer_sdp);
  void add_candidate(int mline_index, const std::string &candidate);

 private:
  GstElement *pipeline_ = nullptr;
  GstElement *webrtcbin_ = nullptr;
  // What webrtcbin's threads call. They hold it themselves (it goes with the
  // last signal handler or promise), and call the handlers only while
  // `running`, which the destructor clears before stopping the pipeline.
  struct Handlers {
    std::mutex mutex;
    bool running = true;
    AnswerHandler on_answer;
    CandidateHandler on_candidate;
  };
  std::shared_ptr<Handlers> handlers_;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_LOOPBACK_SENDER_H
