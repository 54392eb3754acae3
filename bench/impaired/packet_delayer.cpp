// packet_delayer: the delay and jitter of a poor network, for kernels built
// without netem. An iptables NFQUEUE rule hands each packet it matches to this
// program, which holds it for mean ± jitter milliseconds, drawn evenly from
// that range (as netem draws its jitter when given no distribution; a draw
// below zero lets the packet go at once), and then lets it go on its way.
// Packets whose delays cross leave out of order, as on a real path and under
// netem. Only the packets' numbers come up from the kernel and only the
// verdicts go back: the packets themselves stay there. Netem lets packets go
// from the kernel's own timers, on time however busy the machine; this
// program asks for the lowest real-time priority to come close (it sleeps
// between packets, so it takes little from anyone).
//
// It prints "ready" once it listens on the queue (the rule should be added
// only then: the kernel drops what it queues to nobody), and on SIGTERM or
// SIGINT lets every held packet go at once and prints
// "delayed <count> packets, lost <count>": the packets the kernel dropped on
// the way to it (its queue full, or its notice not delivered because this
// program read too slowly), which a run must not mistake for the network's
// loss. It gets SIGTERM when its parent dies, so that a run that crashed
// leaves no delayer behind.
//
// usage: packet_delayer --queue N --mean-ms MS --jitter-ms MS
#include <arpa/inet.h>  // before the netfilter headers, which otherwise define its types again
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Far more than a 100 ms hold of a casting session's packets; past it the kernel drops.
constexpr std::uint32_t kMaxHeldPackets = 16384;
// Room for the queue's notices when this process is slow to be scheduled on a busy machine.
constexpr unsigned kReceiveBufferBytes = 8 << 20;

struct Options {
  int queue = -1;
  double mean_ms = -1;
  double jitter_ms = -1;
};

[[noreturn]] void Usage(const char* problem) {
  std::fprintf(stderr, "packet_delayer: %s\nusage: packet_delayer --queue N --mean-ms MS --jitter-ms MS\n", problem);
  std::exit(2);
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "packet_delayer: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) Usage(("missing value for " + name).c_str());
    char* end = nullptr;
    const double value = std::strtod(argv[++i], &end);
    if (*end != '\0' || value < 0) Usage(("bad value for " + name).c_str());
    if (name == "--queue") {
      options.queue = static_cast<int>(value);
    } else if (name == "--mean-ms") {
      options.mean_ms = value;
    } else if (name == "--jitter-ms") {
      options.jitter_ms = value;
    } else {
      Usage(("unknown option " + name).c_str());
    }
  }
  if (options.queue < 0 || options.queue > 65535) Usage("--queue takes a number from 0 to 65535");
  if (options.mean_ms < 0 || options.jitter_ms < 0) Usage("--mean-ms and --jitter-ms are required");
  return options;
}

// The packets held so far, the one due first on top, and the draw of their
// delays. Used on the main thread only: the queue's callback runs inside
// nfq_handle_packet, which the main loop calls.
class HeldPackets {
 public:
  HeldPackets(double mean_ms, double jitter_ms)
      : delay_ms_(mean_ms - jitter_ms, mean_ms + jitter_ms), random_(std::random_device{}()) {}

  void Hold(std::uint32_t id) {
    const std::chrono::duration<double, std::milli> delay(std::max(0.0, delay_ms_(random_)));
    held_.push({Clock::now() + std::chrono::duration_cast<Clock::duration>(delay), id});
    ++count_;
  }

  // Hands release() each packet due by `until`, soonest first.
  void ReleaseDue(Clock::time_point until, const std::function<void(std::uint32_t)>& release) {
    while (!held_.empty() && held_.top().due <= until) {
      release(held_.top().id);
      held_.pop();
    }
  }

  std::optional<Clock::time_point> NextDue() const {
    return held_.empty() ? std::nullopt : std::optional(held_.top().due);
  }

  std::uint64_t count() const { return count_; }

 private:
  struct Held {
    Clock::time_point due;
    std::uint32_t id;
    bool operator>(const Held& other) const { return due > other.due; }
  };
  std::priority_queue<Held, std::vector<Held>, std::greater<>> held_;
  std::uniform_real_distribution<double> delay_ms_;
  std::mt19937_64 random_;
  std::uint64_t count_ = 0;
};

int HoldPacket(nfq_q_handle*, nfgenmsg*, nfq_data* packet, void* held) {
  const nfqnl_msg_packet_hdr* header = nfq_get_msg_packet_hdr(packet);
  if (header != nullptr) static_cast<HeldPackets*>(held)->Hold(ntohl(header->packet_id));
  return 0;
}

// Signals that end the run, read from a descriptor beside the queue's.
int StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) Fail("sigprocmask");
  const int fd = signalfd(-1, &signals, SFD_CLOEXEC);
  if (fd < 0) Fail("signalfd");
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) Fail("prctl");
  return fd;
}

// Without the right to a real-time priority it runs as an ordinary process, and says so.
void RunBeforeOrdinaryProcesses() {
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (sched_setscheduler(0, SCHED_FIFO, &priority) != 0) {
    std::fprintf(stderr, "packet_delayer: no real-time priority (%s); held packets may be let go late\n",
                 std::strerror(errno));
  }
}

// How long poll may wait for the next packet: until the next one is due, or for ever.
std::optional<timespec> WaitUntil(std::optional<Clock::time_point> due) {
  if (!due) return std::nullopt;
  const auto wait = std::max(Clock::duration::zero(), *due - Clock::now());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count())};
}

// The packets the kernel dropped instead of queueing them to `queue`: when
// the queue was full, and when its notice could not be delivered. Read from
// the kernel's table of queues (of this network namespace), whose columns
// are: number, listener, held now, copy mode, copy range, dropped as full,
// dropped undelivered, last packet id, 1.
std::uint64_t KernelDropped(int queue) {
  std::ifstream table("/proc/net/netfilter/nfnetlink_queue");
  for (std::string line; std::getline(table, line);) {
    std::istringstream columns(line);
    std::uint64_t number = 0, listener = 0, held = 0, copy_mode = 0, copy_range = 0, full = 0, undelivered = 0;
    if (columns >> number >> listener >> held >> copy_mode >> copy_range >> full >> undelivered &&
        number == static_cast<std::uint64_t>(queue)) {
      return full + undelivered;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  HeldPackets held(options.mean_ms, options.jitter_ms);
  const int stop_fd = StopSignals();
  RunBeforeOrdinaryProcesses();

  nfq_handle* handle = nfq_open();
  if (handle == nullptr) Fail("nfq_open");
  nfq_q_handle* queue = nfq_create_queue(handle, static_cast<std::uint16_t>(options.queue), &HoldPacket, &held);
  if (queue == nullptr) Fail("listening on the queue");
  if (nfq_set_mode(queue, NFQNL_COPY_META, 0) < 0) Fail("nfq_set_mode");
  if (nfq_set_queue_maxlen(queue, kMaxHeldPackets) < 0) Fail("nfq_set_queue_maxlen");
  nfnl_rcvbufsiz(nfq_nfnlh(handle), kReceiveBufferBytes);
  const int queue_fd = nfq_fd(handle);
  const auto release = [queue](std::uint32_t id) { nfq_set_verdict(queue, id, NF_ACCEPT, 0, nullptr); };

  std::printf("ready\n");
  std::fflush(stdout);
  std::vector<char> message(1 << 16);
  for (bool stopping = false; !stopping;) {
    pollfd fds[] = {{queue_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    const std::optional<timespec> wait = WaitUntil(held.NextDue());
    if (ppoll(fds, 2, wait ? &*wait : nullptr, nullptr) < 0 && errno != EINTR) Fail("ppoll");
    if (fds[0].revents & POLLIN) {
      for (ssize_t size; (size = recv(queue_fd, message.data(), message.size(), MSG_DONTWAIT)) != 0;) {
        if (size > 0) {
          nfq_handle_packet(handle, message.data(), static_cast<int>(size));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
          break;
        } else if (errno != ENOBUFS && errno != EINTR) {  // ENOBUFS: notices were lost, and their packets with them
          Fail("reading the queue");
        }
      }
    }
    stopping = (fds[1].revents & POLLIN) != 0;
    held.ReleaseDue(stopping ? Clock::time_point::max() : Clock::now(), release);
  }
  std::printf("delayed %llu packets, lost %llu\n", static_cast<unsigned long long>(held.count()),
              static_cast<unsigned long long>(KernelDropped(options.queue)));
  nfq_destroy_queue(queue);
  nfq_close(handle);
  return 0;
}
