// The phone's side for integration tests: a GStreamer pipeline that sends a
// live test picture and a tone through its own webrtcbin, answering the
// receiver's offer on loopback. Its answer and candidates arrive on
// webrtcbin's thread through the handlers. Like a browser, it retransmits
// what the receiver NACKs and makes a key frame when asked; a test can make it
// fall silent, lose one video packet on the way, or send its sound late.
// The picture is small by default; a benchmark sends full HD at 60 frames per
// second, which the encoders' low-cost settings keep within a core here.
#ifndef PLUMO_TESTS_RECEIVER_LOOPBACK_SENDER_H
#define PLUMO_TESTS_RECEIVER_LOOPBACK_SENDER_H

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace plumo::testing {

enum class SentVideoCodec { kH264, kVp8, kVp9 };

const char *codec_name(SentVideoCodec codec);

// The test picture and how hard it is to encode.
struct SentPicture {
  int width = 320;
  int height = 240;
  int fps = 30;
  int bits_per_second = 800000;
  // A bar sweeps across the picture, so that every frame carries new content
  // to encode and decode. The picture under it is painted once and the
  // source's thread is named "sentpicture" (painting a full-HD test picture
  // anew each frame costs more than encoding it).
  bool moving = false;
};

class LoopbackSender {
 public:
  using AnswerHandler = std::function<void(const std::string &sdp)>;
  using CandidateHandler = std::function<void(int mline_index, const std::string &candidate)>;

  LoopbackSender(SentVideoCodec codec, AnswerHandler on_answer, CandidateHandler on_candidate)
      : LoopbackSender(codec, SentPicture{}, std::move(on_answer), std::move(on_candidate)) {}
  LoopbackSender(SentVideoCodec codec, const SentPicture &picture, AnswerHandler on_answer,
                 CandidateHandler on_candidate);
  ~LoopbackSender();
  LoopbackSender(const LoopbackSender &) = delete;
  LoopbackSender &operator=(const LoopbackSender &) = delete;

  // Applies the receiver's offer and answers it.
  void answer_offer(const std::string &offer_sdp);
  void add_candidate(int mline_index, const std::string &candidate);

  // Stops (or resumes) every RTP packet, audio and video, and every RTCP
  // report, as a phone gone; ICE stays up.
  void set_sending(bool sending);
  // Sends sound `delay` after it was captured (and the picture as before).
  void delay_sound(std::chrono::milliseconds delay);
  // Loses the next video packet before it reaches the network.
  void drop_next_video_packet();
  // Holds the next video packets back for `pause` before they go out, whole
  // and in order, as after an encoder that took that long over a frame.
  void pause_video_once(std::chrono::milliseconds pause);
  unsigned video_pauses() const;
  uint64_t dropped_video_packets() const;
  // Video packets sent again on request (RFC 4588 retransmissions).
  unsigned retransmitted_packets() const;
  // Starts counting the NACKs that arrive from the receiver; call once media flows.
  void count_nacks();
  unsigned nacks_received() const;
  // Key frames the receiver asked the encoder for.
  unsigned key_frame_requests() const;
  // Video frames out of the encoder so far.
  uint64_t frames_sent() const;

 private:
  void install_probes();
  void silence_reports_of(GstElement *rtpbin);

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
  // Read and written by the probes on streaming threads.
  struct Losses {
    std::atomic<bool> silent = false;
    std::atomic<bool> drop_next_video = false;
    std::atomic<uint64_t> dropped_video = 0;
    std::atomic<int64_t> next_video_pause_ms = 0;
    std::atomic<unsigned> video_pauses = 0;
    std::atomic<unsigned> key_frame_requests = 0;
    std::atomic<unsigned> nacks = 0;
    std::atomic<uint64_t> frames_encoded = 0;
    std::atomic<uint64_t> frames_painted = 0;  // where the moving bar is
  };
  std::shared_ptr<Losses> losses_;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_LOOPBACK_SENDER_H
