#pragma once
// The application builder: facilities in order, the command handler, the setup
// hook, then the event loop with the one configured window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/acl.hpp"
#include "platform/assets.hpp"
#include "platform/facility.hpp"
#include "platform/invocation.hpp"
#include "platform/page_names.hpp"
#include "platform/result.hpp"

namespace platform {

struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string microphone_question;  // asked when our page wants the microphone
  std::string url;  // page path under our own scheme
  int width = 800, height = 600;
  int min_width = 0, min_height = 0;
  bool center = false;
  std::span<const unsigned char> icon_rgba;  // rows top to bottom, 4 bytes a pixel
  int icon_width = 0, icon_height = 0;
};

// Everything the application needs that was fixed when the program was built.
struct AppContext {
  AppInfo info;
  PageNames names;
  WindowConfig window;
  PermissionSet permissions;
  const AssetMap* assets = nullptr;  // the caller's; kept for the whole run
};

// Switches for the test entry point only; the product uses the defaults.
struct LaunchOptions {
  bool automation = false;  // let a WebDriver session drive the web view
  // Compositing on or off regardless of the display's GL, for side-by-side measurements.
  std::optional<bool> composited;
  // The per-run key, chosen by the test entry so that a test can hand it to a frame and see it refused.
  std::optional<std::string> ipc_key;
};

// Host commands: returns false when the name is none of its commands.
using CommandHandler = std::function<bool(Invocation&)>;
using SetupHook = std::function<void(FacilityHost&)>;

class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(const AppBuilder&) = delete;
  AppBuilder& operator=(const AppBuilder&) = delete;

  // Facilities are kept and initialised in registration order. A name the
  // platform keeps for itself is refused (fatal for the caller).
  Result<Unit> add_facility(std::unique_ptr<Facility> facility);
  void set_command_handler(CommandHandler handler);
  void set_setup_hook(SetupHook hook);

  // Builds the application and runs the event loop; the process ends inside.
  [[noreturn]] void run(AppContext context, LaunchOptions options = {});

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Prints a fatal start-up error and ends the process with status 101.
[[noreturn]] void fatal(const std::string& message);

}  // namespace platform
