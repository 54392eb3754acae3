// stripe_grabber: watches the phone's stamped stripe on the X screen about a
// thousand times a second and prints a line the first time each frame shows,
//   <wall clock, Unix microseconds> <frame number> <sending time, low 32 bits of Unix ms>
// so that glass-to-glass latency is the print time minus the stamp, both on
// this machine's real-time clock. Only the lines through the stripe's cell
// centres are copied, through shared memory, and a stripe counts only when
// the frame number reads the same before and after its time row was copied. At the end (SIGTERM, SIGINT or
// --seconds) it prints "# grabs <count> seconds <elapsed>".
//
// usage: stripe_grabber --rect X,Y,WIDTH,HEIGHT [--display :N] [--seconds S] [--period-us N]
//   --rect  where the picture lies on the screen (the stripe is along its top edge)
#include <time.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "stripe_reader.h"
#include "xshm_rows.h"

namespace {

using plumo::bench::ReadStripe;
using plumo::bench::Stripe;
using plumo::bench::StripeCellCentre;
using plumo::bench::XShmRows;

volatile std::sig_atomic_t g_stop = 0;
void RequestStop(int) { g_stop = 1; }

struct Options {
  std::string display;
  int x = 0, y = 0, width = 0, height = 0;
  double seconds = 0;  // 0: until a signal
  long period_us = 1000;
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr,
               "stripe_grabber: %s\nusage: stripe_grabber --rect X,Y,WIDTH,HEIGHT [--display :N] "
               "[--seconds S] [--period-us N]\n",
               problem);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  if (const char* display = std::getenv("DISPLAY")) options.display = display;
  bool have_rect = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) Usage(("missing value for " + name).c_str());
    const char* value = argv[++i];
    if (name == "--rect") {
      have_rect = std::sscanf(value, "%d,%d,%d,%d", &options.x, &options.y, &options.width, &options.height) == 4 &&
                  options.width > 0 && options.height > 0;
      if (!have_rect) Usage("--rect takes X,Y,WIDTH,HEIGHT");
    } else if (name == "--display") {
      options.display = value;
    } else if (name == "--seconds") {
      options.seconds = std::atof(value);
    } else if (name == "--period-us") {
      options.period_us = std::atol(value);
      if (options.period_us <= 0) Usage("--period-us takes a positive number");
    } else {
      Usage(("unknown option " + name).c_str());
    }
  }
  if (!have_rect) Usage("--rect is required");
  return options;
}

double Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Screen line through the centre of stripe row `row`.
int CentreLine(const Options& options, int row) {
  return options.y + static_cast<int>(std::lround(StripeCellCentre(row, 0).v * options.height));
}

// The bands grabbed, in order: the frame-number row, the time row, the frame-number row again. A frame
// drawn between two grabs changes the frame number between the first and the last, so a stripe that
// mixes two frames' rows never reads.
constexpr int kBandOfRow[2][2] = {{1, 0}, {1, 2}};  // [reading][stripe row]

// The stripe as one reading of the grabbed bands sees it: each cell the mean of 3x3 pixels, as the
// page's reader does.
std::optional<Stripe> ReadBands(const XShmRows& rows, const Options& options, int reading) {
  return ReadStripe([&](double u, double v) {
    const int band = kBandOfRow[reading][v < StripeCellCentre(1, 0).v ? 0 : 1];
    const int cx = options.x + static_cast<int>(std::lround(u * options.width));
    double sum = 0;
    for (int line = 0; line < 3; ++line) {
      for (int dx = -1; dx <= 1; ++dx) sum += rows.Luma(band, cx + dx, line);
    }
    return sum / 9;
  });
}

std::optional<Stripe> ReadGrabbed(const XShmRows& rows, const Options& options) {
  const std::optional<Stripe> first = ReadBands(rows, options, 0);
  return first == ReadBands(rows, options, 1) ? first : std::nullopt;
}

void AddPeriod(timespec& at, long period_us) {
  at.tv_nsec += period_us * 1000;
  while (at.tv_nsec >= 1000000000) {
    at.tv_nsec -= 1000000000;
    at.tv_sec += 1;
  }
}

int Run(const Options& options) {
  const std::vector<int> tops = {CentreLine(options, 1) - 1, CentreLine(options, 0) - 1, CentreLine(options, 1) - 1};
  // Cell centres lie half a cell inside the picture, so the 3x3 means stay within its width.
  XShmRows rows(options.display, options.x, options.width, 3, tops);

  const double started = Now(CLOCK_MONOTONIC);
  long grabs = 0;
  std::optional<Stripe> last;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!g_stop && (options.seconds <= 0 || Now(CLOCK_MONOTONIC) - started < options.seconds)) {
    const double before = Now(CLOCK_REALTIME);
    if (!rows.Grab()) {
      std::fprintf(stderr, "stripe_grabber: the X server refused a grab\n");
      return 1;
    }
    const double after = Now(CLOCK_REALTIME);
    ++grabs;
    const std::optional<Stripe> stripe = ReadGrabbed(rows, options);
    if (stripe && stripe != last) {
      const long long at_us = std::llround((before + after) / 2 * 1e6);
      std::printf("%lld %u %u\n", at_us, stripe->frame, stripe->time_low32);
      std::fflush(stdout);
      last = stripe;
    }
    AddPeriod(next, options.period_us);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Behind schedule (a busy machine): carry on from now rather than grabbing in a burst.
    if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) next = now;
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  std::printf("# grabs %ld seconds %.3f\n", grabs, Now(CLOCK_MONOTONIC) - started);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  try {
    return Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "stripe_grabber: %s\n", error.what());
    return 1;
  }
}
