// The run-time choice of display path; see display_path.h.
#include "receiver/platform/gtk/display_path.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/gerror_text.h"
#include "receiver/log.h"
#include "receiver/platform/gtk/x11_shm_output.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace plumo {
namespace {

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
  if (!GDK_IS_X11_DISPLAY(display)) return "not an X11 display";
  std::string problem;
  if (X11ShmOutput::connect(gdk_display_get_name(display), &problem)) return {};
  return problem;
#else
  (void)display;
  return "not an X11 display";
#endif
}

// The renderer's name from a context made for the purpose, or empty with
// the reason in `problem`.
std::string gl_renderer_of(GdkDisplay *display, std::string *problem) {
  GError *error = nullptr;
  GdkGLContext *context = gdk_display_create_gl_context(display, &error);
  if (context && gdk_gl_context_realize(context, &error)) {
    gdk_gl_context_make_current(context);
    const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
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
                                      const std::string &gl_renderer, const std::string &gl_problem) {
  if (forced && std::strcmp(forced, "opengl") == 0) return {DisplayPath::OpenGl, "forced by PLUMO_DISPLAY_PATH"};
  if (forced && std::strcmp(forced, "direct") == 0) {
    if (direct_problem.empty()) return {DisplayPath::Direct, "forced by PLUMO_DISPLAY_PATH"};
    return {DisplayPath::OpenGl, "PLUMO_DISPLAY_PATH asks for direct, but " + direct_problem};
  }
  if (!direct_problem.empty()) return {DisplayPath::OpenGl, "no direct display: " + direct_problem};
  const std::string display = "X11 with MIT-SHM";
  if (gl_renderer.empty()) return {DisplayPath::Direct, "OpenGL unavailable (" + gl_problem + "), " + display};
  if (is_software_renderer(gl_renderer)) {
    return {DisplayPath::Direct, "software OpenGL (" + gl_renderer + "), " + display};
  }
  return {DisplayPath::OpenGl, "hardware OpenGL (" + gl_renderer + ")"};
}

namespace {

// Main thread only.
std::optional<DisplayPath> chosen;

void log_choice(const DisplayPathChoice &choice) {
  log_line("[PlumoVideoLayer] Display path: %s (%s)", choice.path == DisplayPath::Direct ? "direct" : "OpenGL",
           choice.reason.c_str());
}

}  // namespace

DisplayPath display_path(GdkDisplay *display) {
  if (chosen) return *chosen;
  const char *forced = std::getenv("PLUMO_DISPLAY_PATH");
  const bool forced_opengl = forced && std::strcmp(forced, "opengl") == 0;
  const std::string direct_problem = forced_opengl ? std::string() : direct_path_problem(display);
  std::string problem;
  // Only the automatic choice between two usable paths needs to look at OpenGL.
  const std::string renderer = forced || !direct_problem.empty() ? std::string() : gl_renderer_of(display, &problem);
  const DisplayPathChoice choice = choose_display_path(forced, direct_problem, renderer, problem);
  chosen = choice.path;
  log_choice(choice);
  return *chosen;
}

void fall_back_to_opengl(const std::string &reason) {
  if (chosen == DisplayPath::OpenGl) return;
  chosen = DisplayPath::OpenGl;
  log_choice({DisplayPath::OpenGl, "the direct display failed: " + reason});
}

bool opengl_is_software(GdkDisplay *display) {
  static std::optional<bool> software;
  if (!software) {
    std::string problem;
    const std::string renderer = gl_renderer_of(display, &problem);
    software = renderer.empty() || is_software_renderer(renderer);
  }
  return *software;
}

}  // namespace plumo
