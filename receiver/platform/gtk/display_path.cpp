// The run-time choice of display path; see display_path.h.
#include "receiver/platform/gtk/display_path.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "receiver/log.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
// After Xlib, which it needs.
#include <X11/extensions/XShm.h>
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

bool is_x11_with_shm(GdkDisplay *display) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(display) && XShmQueryExtension(gdk_x11_display_get_xdisplay(display));
#else
  (void)display;
  return false;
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
  *problem = error ? error->message : "no OpenGL context";
  if (error) g_error_free(error);
  if (context) g_object_unref(context);
  return {};
}

}  // namespace

DisplayPathChoice choose_display_path(const char *forced, bool x11_with_shm, const std::string &gl_renderer,
                                      const std::string &gl_problem) {
  const std::string display = x11_with_shm ? "X11 with MIT-SHM" : "no X11 display with MIT-SHM";
  if (forced && std::strcmp(forced, "opengl") == 0) return {DisplayPath::OpenGl, "forced by PLUMO_DISPLAY_PATH"};
  if (forced && std::strcmp(forced, "direct") == 0) {
    if (x11_with_shm) return {DisplayPath::Direct, "forced by PLUMO_DISPLAY_PATH"};
    return {DisplayPath::OpenGl, "PLUMO_DISPLAY_PATH asks for direct, but there is " + display};
  }
  if (!x11_with_shm) return {DisplayPath::OpenGl, display};
  if (gl_renderer.empty()) return {DisplayPath::Direct, "OpenGL unavailable (" + gl_problem + "), " + display};
  if (is_software_renderer(gl_renderer)) {
    return {DisplayPath::Direct, "software OpenGL (" + gl_renderer + "), " + display};
  }
  return {DisplayPath::OpenGl, "hardware OpenGL (" + gl_renderer + ")"};
}

DisplayPath display_path(GdkDisplay *display) {
  static std::optional<DisplayPath> chosen;
  if (chosen) return *chosen;
  const char *forced = std::getenv("PLUMO_DISPLAY_PATH");
  const bool x11_with_shm = is_x11_with_shm(display);
  std::string problem;
  // Only the automatic choice needs to look at OpenGL.
  const std::string renderer = forced || !x11_with_shm ? std::string() : gl_renderer_of(display, &problem);
  const DisplayPathChoice choice = choose_display_path(forced, x11_with_shm, renderer, problem);
  chosen = choice.path;
  log_line("[PlumoVideoLayer] Display path: %s (%s)", choice.path == DisplayPath::Direct ? "direct" : "OpenGL",
           choice.reason.c_str());
  return *chosen;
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
