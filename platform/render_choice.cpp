#include "platform/render_choice.hpp"

#include <array>
#include <cctype>

#include "platform/ascii.hpp"

namespace platform {
namespace {

// Mesa reads "0", "false", "no" (and an empty value) as off.
bool truthy(const char* value) {
  if (!value) return false;
  const std::string v = ascii_lower(value);
  return !(v.empty() || v == "0" || v == "false" || v == "no" || v == "n" || v == "off");
}

// "SWR" is matched as a whole word: a hardware renderer's name may contain those letters.
bool has_word(const std::string& haystack, std::string_view word) {
  for (size_t at = haystack.find(word); at != std::string::npos; at = haystack.find(word, at + 1)) {
    bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(haystack[at - 1]));
    size_t end = at + word.size();
    bool ends = end == haystack.size() || !std::isalnum(static_cast<unsigned char>(haystack[end]));
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

bool is_software_renderer(std::string_view gl_renderer) {
  const std::string name = ascii_lower(gl_renderer);
  constexpr std::array<std::string_view, 5> kNamed{"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                                   "swiftshader"};
  for (auto n : kNamed)
    if (name.find(n) != std::string::npos) return true;
  return has_word(name, "swr");
}

RenderChoice choose_rendering(const std::optional<std::string>& gl_renderer, const char* always_software) {
  if (truthy(always_software)) return {false, "LIBGL_ALWAYS_SOFTWARE is set"};
  if (!gl_renderer) return {false, "no GL context could be made"};
  if (is_software_renderer(*gl_renderer)) return {false, "software GL (" + *gl_renderer + ")"};
  return {true, "hardware GL (" + *gl_renderer + ")"};
}

std::string rendering_line(const RenderChoice& choice) {
  return "rendering: " + choice.reason +
         (choice.composited ? ": the web view composites with GL" : ": the web view draws without compositing");
}

std::string rendering_page_script(const RenderChoice& choice) {
  if (choice.composited) return {};
  const std::string cls(kNoBlurClass);
  // User scripts at document start run once the root element exists; the observer covers a page without one yet.
  return "(() => { const mark = () => { const root = document.documentElement; if (!root) return false;"
         " root.classList.add('" + cls + "'); return true; };"
         " if (!mark()) { const o = new MutationObserver(() => { if (mark()) o.disconnect(); });"
         " o.observe(document, { childList: true }); } })();";
}

}  // namespace platform
