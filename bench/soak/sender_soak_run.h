// One stretch of the high-rate soak run: a light GStreamer phone casting a
// picture into a new receiver, driven through the C interface with its video
// layer on a real window, while the process and both ends are sampled every
// 10 s. The sender and the receiver share the process; the sender's CPU is
// told apart by its threads (see cpu_time.h).
#ifndef PLUMO_BENCH_SOAK_SENDER_SOAK_RUN_H
#define PLUMO_BENCH_SOAK_SENDER_SOAK_RUN_H

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "loopback_sender.h"
#include "soak_figures.h"

namespace plumo::bench {

// A still test picture under a moving bar, at about 0.07 bits per pixel per frame,
// the bitrate a phone would send it at (8.7 Mbit/s at 1080p60, 1.9 Mbit/s at
// 720p30).
testing::SentPicture moving_picture(int width, int height, int fps);

// "1920x1080 at 60 fps, H264"
std::string picture_name(const testing::SentPicture &picture, testing::SentVideoCodec codec);

// Main thread, with the process set up for loopback ICE: casts `picture` for
// `minutes` from its first frame on the screen, sampling at the start and
// every 10 s; nothing (after a line on standard error) when no frame showed
// within a minute. Progress goes to standard error.
std::optional<std::vector<SoakSample>> cast_and_sample(GtkWindow *window, testing::SentVideoCodec codec,
                                                       const testing::SentPicture &picture, double minutes);

}  // namespace plumo::bench

#endif  // PLUMO_BENCH_SOAK_SENDER_SOAK_RUN_H
