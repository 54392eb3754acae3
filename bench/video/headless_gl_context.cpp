// Surfaceless EGL context for benchmarks; see headless_gl_context.h.
#include "bench/video/headless_gl_context.h"

namespace plumo::bench {

// Each step runs only if the one before it succeeded. The first failure fills error_ and returns,
// leaving the remaining handles at their null defaults, which the destructor tests to undo just
// what was made.
HeadlessGlContext::HeadlessGlContext(int width, int height) {
  display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
    error_ = "no surfaceless EGL display";
    return;
  }
  // EGL starts each thread on OpenGL ES, so without this the context request below would not ask
  // for desktop OpenGL.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error_ = "EGL cannot bind desktop OpenGL";
    return;
  }
  const EGLint attributes[] = {
      EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 2, EGL_CONTEXT_OPENGL_PROFILE_MASK,
      EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    error_ = "cannot make an OpenGL 3.2 core context current";
    return;
  }
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error_ = "framebuffer incomplete";
    return;
  }
  // A context first made current without a surface starts with an empty viewport, so drawing needs
  // this size set.
  glViewport(0, 0, width, height);
}

HeadlessGlContext::~HeadlessGlContext() {
  // The GL objects are deleted while their context is still current. It is released next, because
  // EGL puts off destroying a context that is current.
  if (context_ != EGL_NO_CONTEXT) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
}

std::string HeadlessGlContext::renderer() const {
  if (!error_.empty()) return {};
  return reinterpret_cast<const char *>(glGetString(GL_RENDERER));
}

}  // namespace plumo::bench
