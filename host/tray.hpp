#pragma once
// The tray icon: the monogram picture in the desktop's notification area.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/facility.hpp"
#include "platform/result.hpp"

namespace quorvane {

// The tray picture: a 256 x 256 RGBA PNG, embedded at build time from tools/icons/tray-icon.png.
extern const std::span<const unsigned char> TRAY_ICON_PNG;

// The indicator library names, tried in this order.
inline constexpr const char* INDICATOR_LIBRARIES[] = {
    "libayatana-appindicator3.so.1",
    "libappindicator3.so.1",
    "libayatana-appindicator3.so",
    "libappindicator3.so",
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // straight RGBA, rows top to bottom
};

// Decodes PNG bytes into RGBA pixels; the error is the decoder's text.
platform::Result<RgbaImage> decode_png_rgba(std::span<const unsigned char> png);

// Opens the first library of `names` that loads. When none does, the error is
// the loader's failure message followed by each attempt's error, one per line.
platform::Result<void*> load_indicator_library(std::span<const char* const> names);

struct TrayEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class State { Up, Down };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  State state = State::Up;
};

// The one tray icon of the process; kept by the tray module until exit.
struct TrayIcon {
  std::string id;
  std::string tooltip;
  platform::FacilityHost* app = nullptr;  // the application; outlives the tray icon
  std::function<void(TrayIcon&, const TrayEvent&)> on_event;
};

// Whether a session bus is there to be reached: an address in `address` (the value of
// DBUS_SESSION_BUS_ADDRESS), or a socket named "bus" in `runtime_dir` (XDG_RUNTIME_DIR).
// Either may be null.
bool session_bus_known(const char* address, const char* runtime_dir);

// True only for the release of a left click: the one event that acts.
bool is_left_click_release(const TrayEvent& event);

// Puts the tray icon in place (main thread, first loop turn). Never fails:
// a picture or indicator that cannot be used, or no session bus, leaves the program
// without a tray icon.
void setup_tray(platform::FacilityHost& app);

// Brings the main window to the front on the release of a left click.
void on_tray_click(TrayIcon& tray, const TrayEvent& event);

}  // namespace quorvane
