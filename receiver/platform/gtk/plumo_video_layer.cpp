// PlumoVideoLayer: the frame hand-over on the streaming thread and the widget
// work on the main thread; see plumo_video_layer.h.
#include "receiver/platform/gtk/plumo_video_layer.h"

#include <gtk/gtk.h>

#include <atomic>
#include <mutex>

#include "receiver/log.h"
#include "receiver/platform/gtk/direct_layer_path.h"
#include "receiver/platform/gtk/display_path.h"
#include "receiver/platform/gtk/gtk_video_stage.h"
#include "receiver/platform/gtk/layer_path.h"
#include "receiver/platform/gtk/opengl_layer_path.h"
#include "receiver/platform/gtk/wayland_layer_path.h"
#include "receiver/video/layer_geometry.h"
#include "receiver/video/paced_frame_queue.h"
#include "receiver/video/shared_slot.h"

namespace plumo {
namespace {

// Frames shown by all layers of the process; it only paces the frame log.
std::atomic<int32_t> frames_displayed{0};

constexpr int32_t kFrameLogInterval = 300;

}  // namespace

struct PlumoVideoLayer::State : std::enable_shared_from_this<PlumoVideoLayer::State> {
  explicit State(std::shared_ptr<MainQueue> queue) : main_queue(std::move(queue)) {}
  const std::shared_ptr<MainQueue> main_queue;
  // The display path's intake: set on the main thread with the path, used by
  // the streaming thread.
  SharedSlot<FrameIntake> intake;
  std::atomic<bool> present_queued{false};
  // Written on the main thread, read on the streaming and calling threads.
  std::atomic<bool> attached{false};
  // Set by the first attach request: from then on the layer owns widgets,
  // which only the main thread may release.
  std::atomic<bool> uses_widgets{false};

  std::mutex geometry_mutex;
  bool has_custom_frame = false;  // guarded; written by callers, read on the main thread
  VideoRect custom_frame;         // guarded; as has_custom_frame
  VideoRect layer_frame;          // guarded; written on the main thread, read for the frame log

  // Main thread only.
  std::unique_ptr<LayerPath> path;       // made at the first attach
  std::shared_ptr<GtkVideoStage> stage;  // attached to; it holds its GtkFixed weakly
  int32_t degrees = 0;
  StageBox placement;
  FramePresentedCallback presented;
  AttachedCallback on_attached;
};

namespace {

using State = PlumoVideoLayer::State;

// A strong reference to the stage, or null when detached or when it is gone.
GtkWidget *ref_stage(State &state) { return state.stage ? state.stage->ref_widget() : nullptr; }

VideoRect stage_bounds(GtkWidget *stage) {
  return VideoRect{0, 0, static_cast<double>(gtk_widget_get_width(stage)),
                   static_cast<double>(gtk_widget_get_height(stage))};
}

// Main thread: moves and sizes the widget to `frame` if it is not there yet;
// `turned` when the picture's rotation changed.
void place(State &state, GtkWidget *stage, const VideoRect &frame, bool turned = false) {
  const StageBox box = to_stage_box(frame, gtk_widget_get_height(stage));
  {
    std::lock_guard lock(state.geometry_mutex);
    state.layer_frame = frame;
  }
  const bool moved = !(box == state.placement);
  state.path->placed(stage, box, state.degrees, moved || turned);
  if (!moved) return;
  state.placement = box;
  GtkWidget *widget = state.path->widget();
  gtk_fixed_move(GTK_FIXED(stage), widget, box.left, box.top);
  gtk_widget_set_size_request(widget, box.width, box.height);
}

// Main thread: where the layer belongs now.
VideoRect target_frame(State &state, GtkWidget *stage) {
  std::lock_guard lock(state.geometry_mutex);
  return state.has_custom_frame ? state.custom_frame : stage_bounds(stage);
}

unsigned long count_children(GtkWidget *widget) {
  unsigned long count = 0;
  for (GtkWidget *child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
    ++count;
  }
  return count;
}

void detach_now(State &state) {
  if (!state.attached) return;
  state.path->detached();
  GtkWidget *widget = state.path->widget();
  if (GtkWidget *parent = gtk_widget_get_parent(widget)) gtk_fixed_remove(GTK_FIXED(parent), widget);
  state.attached = false;
  state.stage.reset();
  log_line("[PlumoVideoLayer] Detached");
}

bool attach_now(State &state, const std::shared_ptr<GtkVideoStage> &video_stage);
void present(const std::shared_ptr<State> &shared);

// Main thread: `path` takes over the layer's frames, rotation and listener.
void use_path(State &state, std::unique_ptr<LayerPath> path) {
  path->turn(state.degrees);
  path->set_presented_callback(state.presented);
  state.intake.store(path->intake());
  state.path = std::move(path);
}

// Main thread: the direct or subsurface path `failed` cannot put this
// layer's frames on screen; the layer changes to the OpenGL path where its
// widget was, and shows there the newest frame the failed path was given (a
// still picture may send no other).
void change_to_opengl(State &state, const LayerPath *failed, const std::string &reason) {
  if (!state.path || state.path.get() != failed) return;
  fall_back_to_opengl(reason);
  const bool was_attached = state.attached;
  const std::shared_ptr<GtkVideoStage> stage = state.stage;
  detach_now(state);
  const std::unique_ptr<LayerPath> direct = std::move(state.path);
  auto opengl = std::make_unique<OpenGlLayerPath>();
  OpenGlLayerPath &replacement = *opengl;
  // Frames go to the OpenGL path from here on; one already there is newer
  // than the direct path's.
  use_path(state, std::move(opengl));
  replacement.show_unless_newer(direct->take_unshown());
  if (!was_attached) return;
  attach_now(state, stage);
  present(state.shared_from_this());
}

// Main thread: `path` changes the layer to OpenGL when it fails for good.
std::unique_ptr<LayerPath> falling_back(State &state, std::unique_ptr<PresenterLayerPath> path) {
  // On the presenting thread; the change happens on the main thread.
  path->set_failed_callback([weak = std::weak_ptr<State>(state.shared_from_this()), queue = state.main_queue,
                             failed = path.get()](const std::string &reason) {
    queue->post([weak, failed, reason] {
      if (const auto held = weak.lock()) change_to_opengl(*held, failed, reason);
    });
  });
  return path;
}

// Main thread, at the first attach: the path chosen for the process.
std::unique_ptr<LayerPath> make_path(State &state, GdkDisplay *display) {
  const DisplayPath chosen = display_path(display);
  std::string problem;
  if (chosen == DisplayPath::Direct) {
    if (std::unique_ptr<DirectLayerPath> direct = DirectLayerPath::start(display, &problem)) {
      return falling_back(state, std::move(direct));
    }
    log_line("[PlumoVideoLayer] Direct display unavailable (%s); drawing with OpenGL", problem.c_str());
  } else if (chosen == DisplayPath::Subsurface) {
    if (std::unique_ptr<WaylandLayerPath> subsurface = WaylandLayerPath::start(display, &problem)) {
      return falling_back(state, std::move(subsurface));
    }
    log_line("[PlumoVideoLayer] Subsurface unavailable (%s); drawing with OpenGL", problem.c_str());
  }
  return std::make_unique<OpenGlLayerPath>();
}

// Main thread: puts the layer on `video_stage`; false when it cannot.
bool attach_now(State &state, const std::shared_ptr<GtkVideoStage> &video_stage) {
  detach_now(state);
  GtkWidget *stage = video_stage ? video_stage->ref_widget() : nullptr;
  if (stage == nullptr) {
    log_line("[PlumoVideoLayer] Cannot attach: no video stage");
    return false;
  }
  if (!GTK_IS_FIXED(stage)) {
    log_line("[PlumoVideoLayer] Cannot attach: %s is not the video stage (a GtkFixed)", G_OBJECT_TYPE_NAME(stage));
    g_object_unref(stage);
    return false;
  }
  if (!state.path) use_path(state, make_path(state, gtk_widget_get_display(stage)));
  GtkWidget *widget = state.path->widget();
  state.stage = video_stage;
  // First child of the stage: drawn before, and so beneath, everything else on it.
  gtk_fixed_put(GTK_FIXED(stage), widget, 0, 0);
  gtk_widget_insert_after(widget, stage, nullptr);
  state.placement = StageBox{};
  place(state, stage, stage_bounds(stage));
  state.attached = true;
  log_line("[PlumoVideoLayer] Attached to view (%.0fx%.0f) sublayers=%lu isOpaque=%d",
           static_cast<double>(gtk_widget_get_width(stage)), static_cast<double>(gtk_widget_get_height(stage)),
           count_children(stage), gtk_widget_get_opacity(stage) >= 1.0 ? 1 : 0);
  g_object_unref(stage);
  return true;
}

// Main thread, queued after frames: keeps the layer at its target (the stage
// may have been resized, or the custom frame changed) and has the path show
// the newest frame; off the stage, frames not shown are dropped.
void present(const std::shared_ptr<State> &shared) {
  State &state = *shared;
  state.present_queued = false;
  if (!state.path) return;
  GtkWidget *stage = state.attached ? ref_stage(state) : nullptr;
  if (!stage) {
    state.path->take_unshown();
    return;
  }
  place(state, stage, target_frame(state, stage));
  g_object_unref(stage);
  state.path->show_newest();
}

// Streaming thread or the paced queue's: gives the frame to the display path.
void hand_over(const std::shared_ptr<State> &state, const I420FrameView &frame) {
  if (!state->attached) return;
  const std::shared_ptr<FrameIntake> intake = state->intake.load();
  if (!intake || !intake->submit(frame)) return;
  if (!state->present_queued.exchange(true)) {
    state->main_queue->post([state] { present(state); });
  }
}

}  // namespace

PlumoVideoLayer::PlumoVideoLayer(std::shared_ptr<MainQueue> main_queue)
    : main_queue_(main_queue),
      state_(std::make_shared<State>(std::move(main_queue))),
      paced_frames_(std::make_unique<PacedFrameQueue>(
          [state = state_](const I420FrameView &frame) { hand_over(state, frame); })) {}

PlumoVideoLayer::~PlumoVideoLayer() {
  if (!state_->uses_widgets) return;
  main_queue_->post([state = state_] {
    detach_now(*state);
    state->intake.store(nullptr);
    state->path.reset();
  });
}

void PlumoVideoLayer::attach_to_stage(std::shared_ptr<VideoStage> stage) {
  state_->uses_widgets = true;
  main_queue_->post([state = state_, stage = std::dynamic_pointer_cast<GtkVideoStage>(std::move(stage))] {
    if (attach_now(*state, stage) && state->on_attached) state->on_attached();
  });
}

void PlumoVideoLayer::detach() {
  main_queue_->post([state = state_] { detach_now(*state); });
}

void PlumoVideoLayer::set_custom_frame(const VideoRect &frame) {
  {
    std::lock_guard lock(state_->geometry_mutex);
    state_->has_custom_frame = true;
    state_->custom_frame = frame;
  }
  log_line("[PlumoVideoLayer] setCustomFrame (%.0f, %.0f, %.0f, %.0f) attached=%d", frame.x, frame.y, frame.width,
           frame.height, state_->attached ? 1 : 0);
  main_queue_->post([state = state_, frame] {
    if (!state->attached) return;
    GtkWidget *stage = ref_stage(*state);
    if (!stage) return;
    place(*state, stage, frame);
    g_object_unref(stage);
    log_line("[PlumoVideoLayer] frame applied (%.0f, %.0f, %.0f, %.0f)", frame.x, frame.y, frame.width, frame.height);
  });
}

void PlumoVideoLayer::clear_custom_frame() {
  {
    std::lock_guard lock(state_->geometry_mutex);
    state_->has_custom_frame = false;
  }
  main_queue_->post([state = state_] {
    if (!state->attached) return;
    GtkWidget *stage = ref_stage(*state);
    if (!stage) return;
    place(*state, stage, stage_bounds(stage));
    g_object_unref(stage);
  });
}

void PlumoVideoLayer::set_rotation_degrees(int32_t degrees) {
  main_queue_->post([state = state_, degrees] {
    state->degrees = degrees;
    if (!state->path || !state->path->turn(degrees) || !state->attached) return;
    if (GtkWidget *stage = ref_stage(*state)) {
      place(*state, stage, target_frame(*state, stage), /*turned=*/true);
      g_object_unref(stage);
    }
  });
}

void PlumoVideoLayer::set_presented_callback(FramePresentedCallback callback) {
  main_queue_->post([state = state_, callback = std::move(callback)] {
    state->presented = callback;
    if (state->path) state->path->set_presented_callback(callback);
  });
}

void PlumoVideoLayer::set_attached_callback(AttachedCallback callback) {
  main_queue_->post([state = state_, callback = std::move(callback)] { state->on_attached = callback; });
}

void PlumoVideoLayer::display_frame(const I420FrameView &frame) {
  if (!state_->attached) return;
  const std::shared_ptr<FrameIntake> intake = state_->intake.load();

  const int32_t count = frames_displayed.fetch_add(1, std::memory_order_relaxed) + 1;
  if (count == 1 || count % kFrameLogInterval == 0) {
    VideoRect layer_frame;
    {
      std::lock_guard lock(state_->geometry_mutex);
      layer_frame = state_->layer_frame;
    }
    log_line("[PlumoVideoLayer] displayFrame #%d (%dx%d) layer=%s ready=%d", count, frame.width, frame.height,
             describe(layer_frame).c_str(), !intake || intake->ready() ? 1 : 0);
  }

  paced_frames_->submit(frame);
}

}  // namespace plumo
