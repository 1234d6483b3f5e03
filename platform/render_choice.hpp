#pragma once
// How the web view draws on the display found at start: composited with GL, or
// drawn directly where GL is a software renderer (or missing) and compositing
// would cost hundreds of milliseconds a frame. Plain C++, no GTK.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct RenderChoice {
  bool composited = true;
  std::string reason;  // what the choice rests on, for the start-up line
};

// `gl_renderer` is GL_RENDERER of a throw-away context, or nothing when none
// could be made; `always_software` is the value of LIBGL_ALWAYS_SOFTWARE, if set.
RenderChoice choose_rendering(const std::optional<std::string>& gl_renderer, const char* always_software);

// Whether a GL_RENDERER text names a software rasteriser.
bool is_software_renderer(std::string_view gl_renderer);

// The one line written to standard error at start.
std::string rendering_line(const RenderChoice& choice);

// The root element's class that tells the page its backdrop blur is not drawn.
inline constexpr std::string_view kNoBlurClass = "no-blur";

// A document-start script marking the page when it is drawn without compositing;
// empty when composited (the page then needs no marker).
std::string rendering_page_script(const RenderChoice& choice);

}  // namespace platform
