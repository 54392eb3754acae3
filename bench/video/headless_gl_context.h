// An OpenGL 3.2 core context with no window (Mesa's surfaceless EGL
// platform) and a 1920x1080 colour framebuffer to draw into, so the layer's
// upload and drawing can be timed without a display server.
#ifndef PLUMO_BENCH_VIDEO_HEADLESS_GL_CONTEXT_H
#define PLUMO_BENCH_VIDEO_HEADLESS_GL_CONTEXT_H

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <string>

namespace plumo::bench {

class HeadlessGlContext {
 public:
  HeadlessGlContext(int width, int height);
  ~HeadlessGlContext();
  HeadlessGlContext(const HeadlessGlContext &) = delete;
  HeadlessGlContext &operator=(const HeadlessGlContext &) = delete;

  // Empty when the context is current with its framebuffer bound.
  const std::string &error() const { return error_; }
  // The GL implementation's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string renderer() const;

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint framebuffer_ = 0;
  GLuint colour_ = 0;
  std::string error_;
};

}  // namespace plumo::bench

#endif  // PLUMO_BENCH_VIDEO_HEADLESS_GL_CONTEXT_H
