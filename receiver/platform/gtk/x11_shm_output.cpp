// MIT-SHM presentation on an XCB connection of its own; see x11_shm_output.h.
#include "receiver/platform/gtk/x11_shm_output.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace plumo {

namespace {

// The converter writes B, G, R and a pad byte per pixel: the X server must
// read 32-bit pixels, least significant byte first, red in the high byte.
constexpr uint32_t kRedMask = 0xff0000, kGreenMask = 0x00ff00, kBlueMask = 0x0000ff;

// The visual `id` of `screen` and its depth; null when the screen has none.
const xcb_visualtype_t *find_visual(const xcb_screen_t *screen, xcb_visualid_t id, uint8_t *depth) {
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != id) continue;
      *depth = d.data->depth;
      return v.data;
    }
  }
  return nullptr;
}

// Why pixels of the converter's layout would show wrong on windows of
// visual `id`, or empty when they show right.
std::string layout_problem(xcb_connection_t *xcb, const xcb_screen_t *screen, xcb_visualid_t id) {
  const xcb_setup_t *setup = xcb_get_setup(xcb);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
    return "the X server's images are most significant byte first";
  uint8_t depth = 0;
  const xcb_visualtype_t *visual = find_visual(screen, id, &depth);
  if (!visual) return "the X server names no visual for its screen";
  int bits_per_pixel = 0;
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == depth) bits_per_pixel = f.data->bits_per_pixel;
  }
  if ((depth != 24 && depth != 32) || bits_per_pixel != 32) {
    return "the visual has depth " + std::to_string(depth) + " at " + std::to_string(bits_per_pixel) +
           " bits per pixel, not 24 or 32 at 32";
  }
  if (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != kRedMask ||
      visual->green_mask != kGreenMask || visual->blue_mask != kBlueMask) {
    return "the visual's channels are not in BGRx order";
  }
  return {};
}

// One shared-memory segment known to the server.
struct Segment {
  uint32_t id = 0;  // the server's name for it; 0 when there is none
  uint8_t *pixels = nullptr;
  int width = 0, height = 0;
};

}  // namespace

struct X11ShmOutput::Connection {
  xcb_connection_t *xcb = nullptr;
  uint8_t completion_event = 0;
  // The graphics context of the window last drawn to, and that window's depth.
  uint32_t window = 0;
  xcb_gcontext_t gc = 0;
  uint8_t depth = 0;
  const xcb_screen_t *screen = nullptr;  // the connection's default screen
  std::string lasting_problem;
  Segment images[kImages];

  ~Connection() {
    for (Segment &segment : images) release(segment);
    if (gc) xcb_free_gc(xcb, gc);
    xcb_disconnect(xcb);
  }

  void release(Segment &segment) {
    if (segment.id) xcb_shm_detach(xcb, segment.id);
    if (segment.pixels) shmdt(segment.pixels);
    segment = Segment{};
  }

  bool allocate(Segment &segment, int width, int height) {
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    const int shm_id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shm_id < 0) return false;
    void *address = shmat(shm_id, nullptr, 0);
    const uint32_t id = xcb_generate_id(xcb);
    xcb_generic_error_t *error = nullptr;
    if (address != reinterpret_cast<void *>(-1)) {
      error = xcb_request_check(xcb, xcb_shm_attach_checked(xcb, id, static_cast<uint32_t>(shm_id), 0));
    }
    // Marked for removal at once: it goes when both sides have let go of it,
    // even if this process dies.
    shmctl(shm_id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void *>(-1)) return false;
    if (error) {
      std::free(error);
      shmdt(address);
      return false;
    }
    segment = Segment{id, static_cast<uint8_t *>(address), width, height};
    return true;
  }

  // Whether the server shows what this process writes into shared memory:
  // a few pixels put from a segment onto a pixmap must read back the same.
  // The attach alone is not proof: a server in another IPC namespace may
  // find a different segment under the same number.
  std::string verify_shared_memory(const xcb_screen_t *screen) {
    constexpr int kWidth = 4;
    Segment probe;
    if (!allocate(probe, kWidth, 1)) {
      return "shared memory cannot be attached by the X server (a remote display, or another IPC namespace)";
    }
    constexpr uint8_t kPattern[kWidth * 4] = {0x12, 0x34, 0x56, 0, 0x9a, 0xbc, 0xde, 0,
                                              0x21, 0x43, 0x65, 0, 0xa9, 0xcb, 0xed, 0};
    std::memcpy(probe.pixels, kPattern, sizeof kPattern);
    const xcb_pixmap_t pixmap = xcb_generate_id(xcb);
    xcb_create_pixmap(xcb, screen->root_depth, pixmap, screen->root, kWidth, 1);
    const xcb_gcontext_t probe_gc = xcb_generate_id(xcb);
    xcb_create_gc(xcb, probe_gc, pixmap, 0, nullptr);
    xcb_shm_put_image(xcb, pixmap, probe_gc, kWidth, 1, 0, 0, kWidth, 1, 0, 0, screen->root_depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, probe.id, 0);
    xcb_get_image_reply_t *read =
        xcb_get_image_reply(xcb, xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, kWidth, 1, ~0u), nullptr);
    bool same = read && xcb_get_image_data_length(read) >= static_cast<int>(sizeof kPattern);
    for (int i = 0; same && i < kWidth * 4; ++i) {
      if (i % 4 != 3 && xcb_get_image_data(read)[i] != kPattern[i]) same = false;
    }
    std::free(read);
    xcb_free_gc(xcb, probe_gc);
    xcb_free_pixmap(xcb, pixmap);
    release(probe);
    if (!same) return "the X server does not see this process's shared memory (another IPC namespace)";
    return {};
  }

  // A graphics context for `target`, and its depth; false when it is gone
  // or its visual takes pixels in another layout.
  bool use_window(uint32_t target) {
    if (target == window && gc) return true;
    if (gc) xcb_free_gc(xcb, gc);
    gc = 0;
    window = target;
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, target), nullptr);
    if (!geometry) return false;
    depth = geometry->depth;
    std::free(geometry);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, target), nullptr);
    if (!attributes) return false;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    lasting_problem = layout_problem(xcb, screen, visual);
    if (!lasting_problem.empty()) return false;
    gc = xcb_generate_id(xcb);
    xcb_create_gc(xcb, gc, target, 0, nullptr);
    return true;
  }
};

std::unique_ptr<X11ShmOutput> X11ShmOutput::connect(const std::string &display_name, std::string *error) {
  auto connection = std::make_unique<Connection>();
  int screen_number = 0;
  connection->xcb = xcb_connect(display_name.c_str(), &screen_number);
  if (xcb_connection_has_error(connection->xcb)) {
    *error = "cannot connect to X display " + display_name;
    return nullptr;
  }
  const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection->xcb, &xcb_shm_id);
  xcb_shm_query_version_reply_t *version =
      extension && extension->present
          ? xcb_shm_query_version_reply(connection->xcb, xcb_shm_query_version(connection->xcb), nullptr)
          : nullptr;
  if (!version) {
    *error = "the X server has no MIT-SHM";
    return nullptr;
  }
  std::free(version);
  connection->completion_event = extension->first_event + XCB_SHM_COMPLETION;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb));
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    *error = "the X display has no screen " + std::to_string(screen_number);
    return nullptr;
  }
  connection->screen = screens.data;
  *error = layout_problem(connection->xcb, connection->screen, connection->screen->root_visual);
  if (error->empty()) *error = connection->verify_shared_memory(connection->screen);
  if (!error->empty()) return nullptr;
  return std::unique_ptr<X11ShmOutput>(new X11ShmOutput(std::move(connection)));
}

X11ShmOutput::X11ShmOutput(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11ShmOutput::~X11ShmOutput() = default;

BgrxImageView X11ShmOutput::image(int index, int width, int height) {
  Segment &segment = connection_->images[index];
  if (segment.width != width || segment.height != height) {
    connection_->release(segment);
    if (width < 1 || height < 1) return BgrxImageView{};
    if (!connection_->allocate(segment, width, height)) {
      connection_->lasting_problem =
          "no shared memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image";
      return BgrxImageView{};
    }
  }
  return BgrxImageView{segment.pixels, width, height, width * 4};
}

const std::string &X11ShmOutput::lasting_problem() const { return connection_->lasting_problem; }

bool X11ShmOutput::put(int index, uint32_t window, int x, int y) {
  Connection &c = *connection_;
  const Segment &segment = c.images[index];
  if (!segment.id || !c.use_window(window)) return false;
  const uint16_t width = static_cast<uint16_t>(segment.width), height = static_cast<uint16_t>(segment.height);
  const xcb_void_cookie_t put =
      xcb_shm_put_image(c.xcb, window, c.gc, width, height, 0, 0, width, height, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), c.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment.id, 0);
  xcb_flush(c.xcb);
  // The completion event says the server has copied the pixels; an error
  // about this request (or the context made for it) means the window is gone.
  while (xcb_generic_event_t *event = xcb_wait_for_event(c.xcb)) {
    const uint8_t type = event->response_type & 0x7f;
    const bool error_about_put =
        type == 0 && reinterpret_cast<xcb_generic_error_t *>(event)->full_sequence == put.sequence;
    if (type == 0) c.window = 0;  // look the window up again next time
    std::free(event);
    if (type == c.completion_event) return true;
    if (error_about_put) return false;
  }
  return false;
}

}  // namespace plumo
