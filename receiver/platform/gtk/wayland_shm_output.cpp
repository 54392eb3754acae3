// wl_shm pictures on a wl_subsurface; see wayland_shm_output.h.
#include "receiver/platform/gtk/wayland_shm_output.h"

#include <gdk/gdk.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

namespace plumo {
namespace {

// How long a buffer is waited for before it is left to the compositor: a
// few frames of a compositor that repaints at 60 Hz.
constexpr std::chrono::milliseconds kReleaseWait{100};
// Slices of that wait: another thread (GTK's) may read our events off the
// connection meanwhile and leave them on our queue.
constexpr int kPollSliceMs = 5;

// One image's shared memory and the wl_buffer made over it. The release listener holds this
// struct's address, so it must not move while `buffer` exists; it lives in the Connection's array
// for that reason.
struct Buffer {
  wl_buffer *buffer = nullptr;
  uint8_t *pixels = nullptr;
  size_t bytes = 0;
  int width = 0, height = 0;
  std::atomic<bool> held{false};  // attached and not yet released by the compositor

  // Leaves the struct empty, so a second call does nothing, and the zero size makes image()
  // allocate again. A release still queued for the destroyed wl_buffer is dropped by libwayland
  // and cannot clear `held` for its successor.
  void free() {
    if (buffer) wl_buffer_destroy(buffer);
    if (pixels) munmap(pixels, bytes);
    buffer = nullptr;
    pixels = nullptr;
    bytes = 0;
    width = height = 0;
    held = false;
  }
};

// Runs on the thread that dispatches our queue, which for buffers is the presenting thread, in
// await_release() or put().
void on_release(void *data, wl_buffer *) { static_cast<Buffer *>(data)->held = false; }
const wl_buffer_listener kBufferListener = {on_release};

}  // namespace

struct WaylandShmOutput::Connection {
  // GDK's connection, borrowed: the destructor flushes it but never disconnects it.
  wl_display *display = nullptr;
  wl_event_queue *queue = nullptr;
  wl_registry *registry = nullptr;
  wl_compositor *compositor = nullptr;
  wl_subcompositor *subcompositor = nullptr;
  wl_shm *shm = nullptr;

  std::mutex mutex;  // guards the surface, its parent and scale between the two threads
  // Borrowed from the caller of place(); it is compared to notice a change of window and never
  // destroyed here.
  wl_surface *parent = nullptr;
  wl_surface *surface = nullptr;
  wl_subsurface *subsurface = nullptr;
  int x = 0, y = 0, scale = 1;

  Buffer buffers[kImages];  // presenting thread only
  std::string lasting_problem;

  static void on_global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    auto *c = static_cast<Connection *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      // Version 3 is the first whose surfaces have the set_buffer_scale request that put() sends.
      c->compositor = static_cast<wl_compositor *>(
          wl_registry_bind(registry, name, &wl_compositor_interface, std::min<uint32_t>(version, 3)));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
      c->subcompositor =
          static_cast<wl_subcompositor *>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      c->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
  }
  // Does nothing, but must exist: libwayland aborts when an event arrives for a null listener
  // entry.
  static void on_global_remove(void *, wl_registry *, uint32_t) {}

  // Also runs when connect() gives up halfway, hence the null checks. The queue goes last, after
  // the proxies assigned to it.
  ~Connection() {
    remove_surface();
    for (Buffer &buffer : buffers) buffer.free();
    if (shm) wl_shm_destroy(shm);
    if (subcompositor) wl_subcompositor_destroy(subcompositor);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_flush(display);
    if (queue) wl_event_queue_destroy(queue);
  }

  // Under the mutex.
  void remove_surface() {
    if (subsurface) wl_subsurface_destroy(subsurface);
    if (surface) wl_surface_destroy(surface);
    subsurface = nullptr;
    surface = nullptr;
    parent = nullptr;
  }

  // Under the mutex: a subsurface over `new_parent` that takes no input
  // (the page gets it all) and shows each commit at once.
  void make_surface(wl_surface *new_parent) {
    surface = wl_compositor_create_surface(compositor);
    // The compositor copies the region when it is set, so the empty one can be destroyed at once.
    wl_region *nothing = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(surface, nothing);
    wl_region_destroy(nothing);
    subsurface = wl_subcompositor_get_subsurface(subcompositor, surface, new_parent);
    wl_subsurface_place_above(subsurface, new_parent);
    wl_subsurface_set_desync(subsurface);
    parent = new_parent;
    x = y = 0;
  }

  // Presenting thread: dispatches this queue until `buffer` is released or
  // the wait is over.
  void await_release(const Buffer &buffer) {
    // Returns nothing: image() looks at `held` again afterwards. A buffer that is not held skips
    // the loop, and a silent compositor costs about 20 slices of 5 ms.
    const auto deadline = std::chrono::steady_clock::now() + kReleaseWait;
    while (buffer.held && std::chrono::steady_clock::now() < deadline) {
      if (wl_display_dispatch_queue_pending(display, queue) < 0) return;
      if (!buffer.held) return;
      // Non-zero means events are already waiting on our queue, so the loop goes round to dispatch
      // them instead of polling.
      if (wl_display_prepare_read_queue(display, queue) != 0) continue;
      wl_display_flush(display);
      pollfd readable{wl_display_get_fd(display), POLLIN, 0};
      // A successful prepare must end in a read or a cancel, or other threads reading this
      // connection would wait for us. Reading only queues the events; the next turn dispatches
      // them.
      if (poll(&readable, 1, kPollSliceMs) > 0) {
        if (wl_display_read_events(display) < 0) return;
      } else {
        wl_display_cancel_read(display);
      }
    }
  }

  // Expects an empty `buffer` and fills it only on success. A 1920x1080 picture has a stride of
  // 7680 and takes 8,294,400 bytes.
  bool allocate(Buffer &buffer, int width, int height) {
    const int stride = width * 4;
    const size_t bytes = static_cast<size_t>(stride) * height;
    const int fd = memfd_create("plumo-video-picture", MFD_CLOEXEC);
    if (fd < 0) return false;
    // The protocol carries the pool size as a signed 32-bit number, so larger pictures are
    // refused.
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0 || bytes > static_cast<size_t>(INT32_MAX)) {
      close(fd);
      return false;
    }
    void *pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
      close(fd);
      return false;
    }
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive in the compositor, and our mapping outlasts the
    // descriptor, so both pool and descriptor can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    buffer.pixels = static_cast<uint8_t *>(pixels);
    buffer.bytes = bytes;
    buffer.width = width;
    buffer.height = height;
    return true;
  }
};

std::unique_ptr<WaylandShmOutput> WaylandShmOutput::connect(GdkDisplay *display, std::string *error) {
#ifdef GDK_WINDOWING_WAYLAND
  if (!GDK_IS_WAYLAND_DISPLAY(display)) {
    *error = "not a Wayland display";
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  Connection &c = *connection;
  c.display = gdk_wayland_display_get_wl_display(display);
  c.queue = wl_display_create_queue(c.display);
  // The wrapper puts the registry on our queue from its creation, without moving GDK's own display
  // proxy. Objects made from the registry inherit the queue, so GTK's dispatching never runs our
  // listeners.
  auto *on_queue = static_cast<wl_display *>(wl_proxy_create_wrapper(c.display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(on_queue), c.queue);
  c.registry = wl_display_get_registry(on_queue);
  wl_proxy_wrapper_destroy(on_queue);
  static const wl_registry_listener listener = {Connection::on_global, Connection::on_global_remove};
  wl_registry_add_listener(c.registry, &listener, &c);
  // Waits until the compositor has announced its globals and on_global() has bound them; before
  // this the three pointers checked below are still null.
  if (wl_display_roundtrip_queue(c.display, c.queue) < 0) {
    *error = "the Wayland connection failed";
    return nullptr;
  }
  if (!c.compositor || !c.subcompositor || !c.shm) {
    *error = std::string("the compositor offers no ") + (!c.compositor      ? "wl_compositor"
                                                         : !c.subcompositor ? "wl_subcompositor"
                                                                            : "wl_shm");
    return nullptr;
  }
  return std::unique_ptr<WaylandShmOutput>(new WaylandShmOutput(std::move(connection)));
#else
  (void)display;
  *error = "not a Wayland display";
  return nullptr;
#endif
}

WaylandShmOutput::WaylandShmOutput(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

WaylandShmOutput::~WaylandShmOutput() {
  // Keeps out place() and put() while the surface goes. The lock ends with this body, before the
  // connection and its mutex are destroyed.
  std::lock_guard lock(connection_->mutex);
  connection_->remove_surface();
}

// `x` and `y` are in surface units, not multiplied by `scale`, which only tells put() how dense
// the buffer is. A null parent removes the surface, after which put() returns false until a new
// parent is given.
void WaylandShmOutput::place(wl_surface *parent, int x, int y, int scale) {
  Connection &c = *connection_;
  std::lock_guard lock(c.mutex);
  if (parent != c.parent) {
    c.remove_surface();
    if (!parent) return;
    c.make_surface(parent);
    wl_subsurface_set_position(c.subsurface, x, y);
  } else if (parent && (x != c.x || y != c.y)) {
    wl_subsurface_set_position(c.subsurface, x, y);
  }
  c.x = x;
  c.y = y;
  c.scale = std::max(scale, 1);
  wl_display_flush(c.display);
}

BgrxImageView WaylandShmOutput::image(int index, int width, int height) {
  Connection &c = *connection_;
  Buffer &buffer = c.buffers[index];
  // An empty size is no lasting problem: the null view comes back without a reason being set.
  if (width < 1 || height < 1) return BgrxImageView{};
  c.await_release(buffer);
  // A buffer the compositor still holds keeps its memory; a new one is made.
  if (buffer.held || buffer.width != width || buffer.height != height) {
    buffer.free();
    if (!c.allocate(buffer, width, height)) {
      c.lasting_problem = "no shared memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image";
      return BgrxImageView{};
    }
  }
  // The view borrows the buffer's memory, which goes away when a later call for this index has to
  // replace the buffer.
  return BgrxImageView{buffer.pixels, width, height, width * 4};
}

// The window and position are ignored, since place() has set them. Without a surface it fails but
// sets no lasting problem, as the layer may be attached again.
bool WaylandShmOutput::put(int index, uint32_t, int, int) {
  Connection &c = *connection_;
  Buffer &buffer = c.buffers[index];
  {
    // Held through the commit, so that place() can neither remove the surface nor change the scale
    // between the requests.
    std::lock_guard lock(c.mutex);
    if (!c.surface || !buffer.buffer) return false;
    // Set before the commit, so that it cannot overwrite the release that answers it.
    buffer.held = true;
    wl_surface_attach(c.surface, buffer.buffer, 0, 0);
    wl_surface_set_buffer_scale(c.surface, c.scale);
    // Marks the whole surface as changed; the compositor clips the oversized rectangle.
    wl_surface_damage(c.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(c.surface);
  }
  // EAGAIN only means the socket is full: the requests stay buffered for a later flush, and the
  // picture counts as shown.
  if (wl_display_flush(c.display) < 0 && errno != EAGAIN) {
    c.lasting_problem = "the Wayland connection failed";
    return false;
  }
  // Takes in releases that have already been read, without blocking, so that the next image() may
  // not need to wait.
  wl_display_dispatch_queue_pending(c.display, c.queue);
  return true;
}

const std::string &WaylandShmOutput::lasting_problem() const { return connection_->lasting_problem; }

}  // namespace plumo
