// MIT-SHM presentation on an XCB connection of its own; see x11_shm_output.h.
#include "receiver/platform/gtk/x11_shm_output.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace plumo {

namespace {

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

  // A graphics context for `target`, and its depth; false when it is gone.
  bool use_window(uint32_t target) {
    if (target == window && gc) return true;
    if (gc) xcb_free_gc(xcb, gc);
    gc = 0;
    window = target;
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, target), nullptr);
    if (!geometry) return false;
    depth = geometry->depth;
    std::free(geometry);
    gc = xcb_generate_id(xcb);
    xcb_create_gc(xcb, gc, target, 0, nullptr);
    return true;
  }
};

std::unique_ptr<X11ShmOutput> X11ShmOutput::connect(const std::string &display_name, std::string *error) {
  auto connection = std::make_unique<Connection>();
  connection->xcb = xcb_connect(display_name.c_str(), nullptr);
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
  return std::unique_ptr<X11ShmOutput>(new X11ShmOutput(std::move(connection)));
}

X11ShmOutput::X11ShmOutput(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11ShmOutput::~X11ShmOutput() = default;

BgrxImageView X11ShmOutput::image(int index, int width, int height) {
  Segment &segment = connection_->images[index];
  if (segment.width != width || segment.height != height) {
    connection_->release(segment);
    if (width < 1 || height < 1 || !connection_->allocate(segment, width, height)) return BgrxImageView{};
  }
  return BgrxImageView{segment.pixels, width, height, width * 4};
}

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
