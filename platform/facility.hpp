#pragma once
// A platform facility: a named plug-in that answers "plugin:NAME|command" calls.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/invocation.hpp"

typedef struct _GtkWindow GtkWindow;

namespace platform {

class Runtime;

// What the platform offers a facility while the application runs.
class FacilityHost {
 public:
  virtual ~FacilityHost() = default;
  virtual Runtime& runtime() = 0;
  // The application's configuration and data directories, resolved now from the
  // environment (nothing when no home directory can be found). Not created.
  virtual std::optional<std::filesystem::path> app_config_dir() const = 0;
  virtual std::optional<std::filesystem::path> app_data_dir() const = 0;
  // Sends an event to every page listener of `event` (any thread).
  virtual void emit(const std::string& event, const Json& payload) = 0;
  // The open window with this label, or nullptr (main thread only).
  virtual GtkWindow* window(const std::string& label) = 0;
};

class Facility {
 public:
  virtual ~Facility() = default;
  Facility() = default;
  Facility(const Facility&) = delete;
  Facility& operator=(const Facility&) = delete;

  // Registered name; also the NAME in "plugin:NAME|command".
  virtual std::string_view name() const = 0;
  // Called once, on the main thread, in registration order. An error is fatal.
  virtual std::optional<std::string> init(FacilityHost& host) {
    (void)host;
    return std::nullopt;
  }
  // Called on the main thread for a call that passed the permission check.
  // `command` is the part after "|". Returns false for a command this facility
  // does not have; the call is then answered "Command {} not found".
  virtual bool handle(const std::string& command, Invocation& call) = 0;
  // Script added to every page of ours before the page's own scripts, run with
  // the page API object as `api`; may be empty.
  virtual std::string page_script() const { return {}; }
  // Called once on the main thread when the application exits.
  virtual void on_exit() {}
};

}  // namespace platform
