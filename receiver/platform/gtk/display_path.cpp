// The run-time choice of display path; see display_path.h.
#include "receiver/platform/gtk/display_path.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>

#include "common/gerror_text.h"
#include "receiver/log.h"
#include "receiver/platform/gtk/wayland_shm_output.h"
#include "receiver/platform/gtk/x11_shm_output.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace plumo {
namespace {

// Settles which path carries video frames to the screen and remembers the answer for the process.
// display_path probes the display, turning each obstacle into a text that is empty when the path
// is usable, and hands those texts and the OpenGL renderer's name to choose_display_path, which
// works from its arguments alone. Unless a path is forced, shared memory is picked only where
// OpenGL is missing or its renderer is a software one. A later failure goes through
// fall_back_to_opengl, which overwrites the remembered path for callers that ask afterwards.
bool is_software_renderer(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char *software : {"llvmpipe", "softpipe", "swrast"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

// Why the direct path cannot show pictures on `display`, or empty when it
// can: the display must be X11 and read this process's shared memory.
std::string direct_path_problem(GdkDisplay *display) {
#ifdef GDK_WINDOWING_X11
  // Tested before connecting, since the display's name is an X server's name only on an X11
  // display.
  if (!GDK_IS_X11_DISPLAY(display)) return "not an X11 display";
  std::string problem;
  // Only a probe: the result is tested and not kept, and `problem` supplies the reason when it is
  // null.
  if (X11ShmOutput::connect(gdk_display_get_name(display), &problem)) return {};
  return problem;
#else
  (void)display;
  return "not an X11 display";
#endif
}

// Why the subsurface path cannot show pictures on `display`, or empty when
// it can.
std::string subsurface_path_problem(GdkDisplay *display) {
  std::string problem;
  if (WaylandShmOutput::connect(display, &problem)) return {};
  return problem;
}

// The renderer's name from a context made for the purpose, or empty with
// the reason in `problem`.
std::string gl_renderer_of(GdkDisplay *display, std::string *problem) {
  GError *error = nullptr;
  GdkGLContext *context = gdk_display_create_gl_context(display, &error);
  // One GError serves both calls: realize runs only when creation gave a context, so `error` is
  // still null when it gets there.
  if (context && gdk_gl_context_realize(context, &error)) {
    gdk_gl_context_make_current(context);
    const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    // Copied while the context is current, because the text belongs to GL; a null name becomes an
    // empty string, reported below as a problem.
    std::string renderer = name ? name : "";
    gdk_gl_context_clear_current();
    g_object_unref(context);
    if (renderer.empty()) *problem = "OpenGL names no renderer";
    return renderer;
  }
  *problem = take_error_text(error, "no OpenGL context");
  if (context) g_object_unref(context);
  return {};
}

}  // namespace

DisplayPathChoice choose_display_path(const char *forced, const std::string &direct_problem,
                                      const std::string &gl_renderer, const std::string &gl_problem,
                                      const std::string &subsurface_problem) {
  if (forced && std::strcmp(forced, "opengl") == 0) return {DisplayPath::OpenGl, "forced by PLUMO_DISPLAY_PATH"};
  // Only a forced value equal to one of these names returns from the loop. With "direct" forced
  // and the problem "not an X11 display", the result is OpenGl, "PLUMO_DISPLAY_PATH asks for
  // direct, but not an X11 display".
  for (const auto &[name, path, problem] : {std::tuple{"direct", DisplayPath::Direct, &direct_problem},
                                            std::tuple{"subsurface", DisplayPath::Subsurface, &subsurface_problem}}) {
    if (!forced || std::strcmp(forced, name) != 0) continue;
    if (problem->empty()) return {path, "forced by PLUMO_DISPLAY_PATH"};
    return {DisplayPath::OpenGl, std::string("PLUMO_DISPLAY_PATH asks for ") + name + ", but " + *problem};
  }
  DisplayPath shared_memory = DisplayPath::Direct;
  std::string display = "X11 with MIT-SHM";
  // Direct wins when both paths are usable; the subsurface counts only once direct has a problem.
  // With neither usable, OpenGL is returned without looking at the renderer.
  if (!direct_problem.empty()) {
    if (!subsurface_problem.empty()) {
      std::string reason = "no direct display: " + direct_problem;
      if (subsurface_problem != kNotWayland) reason += "; no subsurface: " + subsurface_problem;
      return {DisplayPath::OpenGl, reason};
    }
    shared_memory = DisplayPath::Subsurface;
    display = "Wayland with subsurfaces and wl_shm";
  }
  // Must come before the software test: an empty name matches no software renderer and would be
  // reported as hardware.
  if (gl_renderer.empty()) return {shared_memory, "OpenGL unavailable (" + gl_problem + "), " + display};
  if (is_software_renderer(gl_renderer)) {
    return {shared_memory, "software OpenGL (" + gl_renderer + "), " + display};
  }
  return {DisplayPath::OpenGl, "hardware OpenGL (" + gl_renderer + ")"};
}

namespace {

// Main thread only.
std::optional<DisplayPath> chosen;

void log_choice(const DisplayPathChoice &choice) {
  const char *name = choice.path == DisplayPath::Direct       ? "direct"
                     : choice.path == DisplayPath::Subsurface ? "subsurface"
                                                              : "OpenGL";
  log_line("[PlumoVideoLayer] Display path: %s (%s)", name, choice.reason.c_str());
}

}  // namespace

DisplayPath display_path(GdkDisplay *display) {
  // Later calls return here, so their `display` and any change to the environment have no effect.
  if (chosen) return *chosen;
  const char *forced = std::getenv("PLUMO_DISPLAY_PATH");
  const bool forced_opengl = forced && std::strcmp(forced, "opengl") == 0;
  // With OpenGL forced no probe runs; the empty text is harmless because choose_display_path
  // returns before reading it.
  const std::string direct_problem = forced_opengl ? std::string() : direct_path_problem(display);
  // Probed only when direct has a problem. A usable direct path means an X11 display, so
  // kNotWayland is then the true answer.
  const std::string subsurface_problem =
      forced_opengl || direct_problem.empty() ? std::string(kNotWayland) : subsurface_path_problem(display);
  std::string problem;
  // Only the automatic choice between two usable paths needs to look at OpenGL.
  const bool shared_memory = direct_problem.empty() || subsurface_problem.empty();
  const std::string renderer = forced || !shared_memory ? std::string() : gl_renderer_of(display, &problem);
  const DisplayPathChoice choice = choose_display_path(forced, direct_problem, renderer, problem, subsurface_problem);
  chosen = choice.path;
  log_choice(choice);
  return *chosen;
}

void fall_back_to_opengl(const std::string &reason) {
  // Repeated failures are logged once.
  if (chosen == DisplayPath::OpenGl) return;
  // Read before `chosen` is overwritten below, or the failed path's name would be lost.
  const char *failed = chosen == DisplayPath::Subsurface ? "subsurface" : "direct display";
  chosen = DisplayPath::OpenGl;
  log_choice({DisplayPath::OpenGl, std::string("the ") + failed + " failed: " + reason});
}

bool opengl_is_software(GdkDisplay *display) {
  static std::optional<bool> software;
  if (!software) {
    std::string problem;
    const std::string renderer = gl_renderer_of(display, &problem);
    // A missing renderer counts as software. The answer is kept apart from `chosen`, so asking
    // does not settle the display path.
    software = renderer.empty() || is_software_renderer(renderer);
  }
  return *software;
}

}  // namespace plumo
