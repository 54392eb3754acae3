/*
 * Runs one cast from start to finish and returns its samples. A receiver makes an offer, a sender
 * in the same process answers it, and once a first frame is shown the main loop runs between
 * samples taken on a fixed timetable. Everything happens on the calling thread, so the receiver's
 * main-loop work proceeds only while this code pumps or runs that loop. Sender, receiver and
 * callback context are created anew for each call and taken down in a set order, so nothing of
 * them carries over to the next run.
 */
#include "sender_soak_run.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "c_interface_host.h"
#include "cpu_time.h"
#include "main_context_pump.h"
#include "process_counts.h"

namespace plumo::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kSampleEvery = 10s;

// Runs the main loop, as plumo-tv's does, until `deadline`.
void run_main_loop_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already reached returns at once, as for the sample at 0 s or after a sample that
  // overran its slot.
  if (left.count() <= 0) return;
  GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
  // The one-shot timeout removes itself as it quits the loop, so no source is left holding the
  // loop pointer after the unref.
  g_timeout_add(
      static_cast<guint>(left.count()),
      +[](gpointer data) {
        g_main_loop_quit(static_cast<GMainLoop *>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

SoakSample take_sample(double seconds, const testing::LoopbackSender &sender, plumo_receiver *receiver) {
  SoakSample sample;
  sample.seconds = seconds;
  const testing::ProcessCounts counts = testing::process_counts();
  sample.resident_kb = counts.resident_kb;
  sample.descriptors = counts.descriptors;
  sample.threads = counts.threads;
  sample.cpu_seconds = process_cpu_seconds();
  // These are matched against the thread's comm, which Linux cuts to 15 characters; a longer
  // prefix would match nothing.
  sample.sender_cpu_seconds = threads_cpu_seconds({"sentpicture", "videotestsrc", "audiotestsrc"});
  sample.frames_sent = sender.frames_sent();
  if (const auto figures = testing::read_statistics(receiver)) {
    sample.frames_received = figures->value("framesReceived", 0L);
    sample.frames_decoded = figures->value("framesDecoded", 0L);
    sample.frames_shown = figures->value("framesShown", 0L);
  }
  return sample;
}

void report(const SoakSample &sample) {
  std::fprintf(stderr, "soak: %.0f s: RSS %.1f MB, %d fds, %d threads, %llu sent, %ld shown\n", sample.seconds,
               sample.resident_kb / 1024.0, sample.descriptors, sample.threads,
               static_cast<unsigned long long>(sample.frames_sent), sample.frames_shown);
}

}  // namespace

testing::SentPicture moving_picture(int width, int height, int fps) {
  // Starting from 0.07 keeps the whole product in double, so a large picture at a high rate does
  // not overflow int on the way: 1920 x 1080 x 60 gives 8709120 bits per second.
  const double bits = 0.07 * width * height * fps;
  return {.width = width, .height = height, .fps = fps, .bits_per_second = static_cast<int>(bits), .moving = true};
}

std::string picture_name(const testing::SentPicture &picture, testing::SentVideoCodec codec) {
  return std::to_string(picture.width) + "x" + std::to_string(picture.height) + " at " + std::to_string(picture.fps) +
         " fps, " + testing::codec_name(codec);
}

std::optional<std::vector<SoakSample>> cast_and_sample(GtkWindow *window, testing::SentVideoCodec codec,
                                                       const testing::SentPicture &picture, double minutes) {
  const std::string name = picture_name(picture, codec);
  // The callbacks are built around this address, so the context lives on the heap and must outlast
  // the receiver.
  auto context = std::make_unique<testing::ReceiverCallbackContext>();
  plumo_receiver *receiver = plumo_receiver_create("[]");
  const plumo_receiver_callbacks callbacks = testing::callbacks_for(context.get());
  plumo_receiver_set_callbacks(receiver, &callbacks);
  plumo_receiver_create_offer(receiver);
  std::unique_ptr<testing::LoopbackSender> sender;
  const std::string offer = testing::wait_for_offer(*context);
  // With no offer the sender stays null, which leads straight to the failure message below without
  // the minute's wait.
  if (!offer.empty()) {
    sender = testing::answer_with_sender(receiver, offer, codec, picture);
    plumo_receiver_attach_to_window(receiver, window);
  }
  const auto shows_frames = [&] {
    const auto figures = testing::read_statistics(receiver);
    return figures && figures->value("framesShown", 0L) > 0;
  };
  std::optional<std::vector<SoakSample>> samples;
  if (sender && testing::pump_until(shows_frames, 60s)) {
    std::fprintf(stderr, "soak: %s, casting for %.1f min\n", name.c_str(), minutes);
    samples.emplace();
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(minutes * 60));
    // Each step is counted from the start and not from the last sample, so delays do not add up.
    // Both ends are included: 2 minutes gives 13 samples, from 0 to 120 s.
    for (auto next = started; next <= end; next += kSampleEvery) {
      run_main_loop_until(next);
      // The time recorded is the real one and not the planned one, since the rates are later
      // divided by it.
      samples->push_back(take_sample(std::chrono::duration<double>(Clock::now() - started).count(), *sender, receiver));
      report(samples->back());
    }
  } else {
    std::fprintf(stderr, "soak: %s: no frame on the screen within a minute (offer %s, connected %s)\n", name.c_str(),
                 offer.empty() ? "missing" : "made", context->connected ? "yes" : "no");
  }
  // The sender calls into the receiver, so it stops first; the context goes
  // last, as the host frees it.
  sender.reset();
  plumo_receiver_destroy(receiver);
  // The condition is never true, so this pumps for the full second and lets work still queued run
  // while the context exists.
  testing::pump_until([] { return false; }, 1s);
  context.reset();
  return samples;
}

}  // namespace plumo::bench
