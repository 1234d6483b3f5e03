#pragma once
// Asks the display's GL what renders it, through a throw-away EGL context.
#include <gdk/gdk.h>

#include <optional>
#include <string>

#include "platform/render_choice.hpp"

namespace platform {

// GL_RENDERER of a context on `display`, or nothing when no context can be made.
std::optional<std::string> probe_gl_renderer(GdkDisplay* display);

// The choice for `display`, from its GL and the environment.
RenderChoice choose_display_rendering(GdkDisplay* display);

}  // namespace platform
