/*
 * Finds the name of the GL renderer behind a GDK display. It opens the EGL display that matches
 * the windowing system, makes an OpenGL ES 2 context current on a 1×1 pbuffer, and reads
 * GL_RENDERER through a glGetString found with eglGetProcAddress. The objects it creates are
 * released and the EGL display is terminated before it returns. choose_display_rendering passes
 * the name, or nothing, to choose_rendering together with LIBGL_ALWAYS_SOFTWARE.
 */
#include "platform/gl_probe.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdkx.h>

#include <cstdlib>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace platform {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without pulling in a GL header
using GetString = const unsigned char* (*)(unsigned);

EGLDisplay egl_display_of(GdkDisplay* display) {
  // X11 is tried first, then Wayland when GDK was built with it; a null or any other display uses
  // EGL's default display.
  if (display && GDK_IS_X11_DISPLAY(display))
    return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
#ifdef GDK_WINDOWING_WAYLAND
  if (display && GDK_IS_WAYLAND_DISPLAY(display))
    return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
#endif
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// The renderer's name read in a current context; the context goes again at once.
std::optional<std::string> read_renderer(EGLDisplay dpy) {
  // The ES API must be bound before the context is created, so that the context is an ES one.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return std::nullopt;
  const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  // count stays 0 when no config matches.
  if (!eglChooseConfig(dpy, want, &config, 1, &count) || count < 1) return std::nullopt;
  const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, version);
  if (ctx == EGL_NO_CONTEXT) return std::nullopt;
  const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(dpy, config, size);
  std::optional<std::string> name;
  // If the surface or make-current fails, name stays empty, but what was made is still destroyed
  // below.
  if (surface != EGL_NO_SURFACE && eglMakeCurrent(dpy, surface, surface, ctx)) {
    auto get = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    const unsigned char* text = get ? get(kGlRenderer) : nullptr;
    if (text) name = reinterpret_cast<const char*>(text);
    // The context is released so it is no longer current when destroyed.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (surface != EGL_NO_SURFACE) eglDestroySurface(dpy, surface);
  eglDestroyContext(dpy, ctx);
  return name;
}

}  // namespace

std::optional<std::string> probe_gl_renderer(GdkDisplay* display) {
  EGLDisplay dpy = egl_display_of(display);
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) return std::nullopt;
  auto name = read_renderer(dpy);
  eglTerminate(dpy);
  // Frees the EGL state this thread holds.
  eglReleaseThread();
  return name;
}

RenderChoice choose_display_rendering(GdkDisplay* display) {
  // An unset variable passes a null pointer.
  return choose_rendering(probe_gl_renderer(display), std::getenv("LIBGL_ALWAYS_SOFTWARE"));
}

}  // namespace platform
