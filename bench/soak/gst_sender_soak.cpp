// gst_sender_soak: the soak run at a high frame rate. A browser that encodes
// full HD at 60 frames per second in software is itself the bottleneck on a
// small machine, so here the phone is a light GStreamer sender (a still test
// picture under a moving bar, encoded at the encoder's low-cost setting)
// answering the real receiver's offer on loopback through the C interface,
// with the receiver's video layer attached to a real window (needs a display:
// see gst-sender-run). One receiver casts for the whole run; every 10 s the
// run samples the process's resident memory, descriptors, threads and CPU
// (the sender's threads apart), the frames the sender encoded and the
// receiver's frames received, decoded and shown. A reference run of the same
// kind at 720p30 goes first, so that the figures read as ratios to it
// measured on the same machine at the same time. Prints markdown tables and a
// verdict per limit; exits 1 when a limit is passed, 2 when the run could not
// measure.
//
// usage: gst_sender_soak [--minutes M] [--codec h264|vp8|vp9] [--size WxH] [--fps N]
//                        [--reference-minutes M] [--settle S] [--window WxH]
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "receiver/plumo_receiver_c.h"
#include "sender_soak_run.h"
#include "soak_figures.h"
#include "tests/support/stage_window.h"

namespace {

using plumo::bench::cast_and_sample;
using plumo::bench::moving_picture;
using plumo::bench::phase_figures;
using plumo::bench::picture_name;
using plumo::bench::SoakLimits;
using plumo::bench::SoakSample;
using plumo::testing::SentPicture;
using plumo::testing::SentVideoCodec;

struct Size {
  int width = 0;
  int height = 0;
};

struct Options {
  double minutes = 10;
  double reference_minutes = 2;
  SentVideoCodec codec = SentVideoCodec::kH264;
  Size size{1920, 1080};
  int fps = 60;
  double settle_seconds = 60;
  Size window{1920, 1080};
};

constexpr const char *kUsage =
    "usage: gst_sender_soak [--minutes M] [--codec h264|vp8|vp9] [--size WxH] [--fps N]\n"
    "                       [--reference-minutes M] [--settle S] [--window WxH]\n"
    "  --minutes M            how long the phone casts, from its first frame on the screen (default 10)\n"
    "  --codec C              the sender's video codec (default h264)\n"
    "  --size WxH, --fps N    the sent picture (default 1920x1080 at 60)\n"
    "  --reference-minutes M  the reference run at 1280x720 and 30 fps, first (default 2; 0: none)\n"
    "  --settle S             seconds left out at the start of each run (default 60)\n"
    "  --window WxH           the receiving window (default 1920x1080)\n";

[[noreturn]] void usage(const std::string &problem) {
  std::fprintf(stderr, "gst_sender_soak: %s\n%s", problem.c_str(), kUsage);
  std::exit(2);
}

double positive_number(const std::string &name, const std::string &text, bool zero_allowed = false) {
  char *end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || value < 0 || (value == 0 && !zero_allowed)) {
    usage(name + " takes a positive number, not '" + text + "'");
  }
  return value;
}

Size size_of(const std::string &name, const std::string &text) {
  Size size;
  char tail = '\0';
  if (std::sscanf(text.c_str(), "%dx%d%c", &size.width, &size.height, &tail) != 2 || size.width <= 0 ||
      size.height <= 0) {
    usage(name + " takes WIDTHxHEIGHT, not '" + text + "'");
  }
  return size;
}

SentVideoCodec codec_of(const std::string &text) {
  if (text == "h264") return SentVideoCodec::kH264;
  if (text == "vp8") return SentVideoCodec::kVp8;
  if (text == "vp9") return SentVideoCodec::kVp9;
  usage("--codec takes h264, vp8 or vp9, not '" + text + "'");
}

Options parse_options(int argc, char **argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (i + 1 >= argc) usage("missing value for " + name);
    const std::string value = argv[i + 1];
    if (name == "--minutes") {
      options.minutes = positive_number(name, value);
    } else if (name == "--reference-minutes") {
      options.reference_minutes = positive_number(name, value, true);
    } else if (name == "--codec") {
      options.codec = codec_of(value);
    } else if (name == "--size") {
      options.size = size_of(name, value);
    } else if (name == "--fps") {
      const double fps = positive_number(name, value);
      if (fps != static_cast<int>(fps)) usage("--fps takes a whole number of frames, not '" + value + "'");
      options.fps = static_cast<int>(fps);
    } else if (name == "--settle") {
      options.settle_seconds = positive_number(name, value, true);
    } else if (name == "--window") {
      options.window = size_of(name, value);
    } else {
      usage("unknown option " + name);
    }
  }
  if (options.settle_seconds >= options.minutes * 60 ||
      (options.reference_minutes > 0 && options.settle_seconds >= options.reference_minutes * 60)) {
    usage("--settle must leave part of each run (and of the reference) to measure");
  }
  return options;
}

}  // namespace

int main(int argc, char **argv) {
  const Options options = parse_options(argc, argv);
  plumo_receiver_set_gather_on_loopback(1);
  if (!gtk_init_check()) usage("needs a display (run under Xvfb: see gst-sender-run)");
  GtkWindow *window = plumo::test::present_stage_window(options.window.width, options.window.height);
  const SoakLimits limits{.settle_seconds = options.settle_seconds};

  const SentPicture reference_picture = moving_picture(1280, 720, 30);
  std::optional<std::vector<SoakSample>> reference;
  if (options.reference_minutes > 0) {
    reference = cast_and_sample(window, options.codec, reference_picture, options.reference_minutes);
    if (!reference) return 2;
  }
  const SentPicture picture = moving_picture(options.size.width, options.size.height, options.fps);
  const auto run = cast_and_sample(window, options.codec, picture, options.minutes);
  if (!run) return 2;

  const plumo::bench::PhaseFigures run_figures = phase_figures(*run, limits);
  const auto verdicts = plumo::bench::verdicts(run_figures, limits);
  std::printf("%s\n\n%s\n", picture_name(picture, options.codec).c_str(), plumo::bench::samples_table(*run).c_str());
  if (reference) {
    std::printf("%s (reference)\n\n%s\n%s\n", picture_name(reference_picture, options.codec).c_str(),
                plumo::bench::samples_table(*reference).c_str(),
                plumo::bench::comparison_table(picture_name(picture, options.codec), run_figures,
                                               picture_name(reference_picture, options.codec) + " (reference)",
                                               phase_figures(*reference, limits))
                    .c_str());
  }
  std::printf("%s", plumo::bench::verdicts_table(verdicts).c_str());
  const bool passed = std::all_of(verdicts.begin(), verdicts.end(), [](const auto &verdict) { return verdict.passed; });
  return passed ? 0 : 1;
}
