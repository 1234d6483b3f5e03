/*
 * Sends desktop notifications as a Notify call on the session bus, first checking that a bus
 * exists so that none gets started. A heap Notice carries the responder and texts through two
 * asynchronous steps: g_bus_get hands it to on_bus, which builds the Notify parameters and passes
 * it on to on_notified, which answers the page. Permission commands always answer granted. The
 * page script installs a Notification constructor that forwards to notify once permission reads
 * granted.
 */
#include "platform/facilities/notification/notification_facility.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/args.hpp"
#include "platform/gobject_ptr.hpp"

namespace platform {

namespace {

struct Notice {
  Responder respond;
  std::string title, body, icon;
};

std::string text_of(const Json& object, const char* key) {
  return CommandArgs::optional_text(object, key).value_or("");
}

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  // The box is ours again from here, whatever happens below.
  std::unique_ptr<Notice> notice(static_cast<Notice*>(data));
  GError* error = nullptr;
  // A reply means the service accepted the notification. Its id is not used and the reply is
  // released.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
    notice->respond.resolve(Json(nullptr));
  } else {
    // Without a GError the reason reads "no answer".
    notice->respond.reject(std::string("notification failed: ") + (error ? error->message : "no answer"));
    g_clear_error(&error);
  }
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  // Takes ownership back from the raw pointer given to g_bus_get, so the box is freed on every
  // early return.
  std::unique_ptr<Notice> notice(static_cast<Notice*>(data));
  GError* error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &error));
  if (!bus) {
    notice->respond.reject(std::string("notification failed: ") + (error ? error->message : "no session bus"));
    g_clear_error(&error);
    return;
  }
  // The application name may be unset, and is then sent as an empty string.
  const char* app = g_get_application_name() ? g_get_application_name() : "";
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The parameters are the app name, replaces-id 0 for a new notification, icon, summary, body,
  // empty actions, empty hints, and expire timeout -1 for the server's default.
  GVariant* params = g_variant_new("(susssasa{sv}i)", app, 0u, notice->icon.c_str(), notice->title.c_str(),
                                   notice->body.c_str(), &actions, &hints, -1);
  // The call has a ten-second timeout. Ownership of the box moves to on_notified, which frees it
  // whatever the outcome.
  g_dbus_connection_call(bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", params, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_notified, notice.release());
}

}  // namespace

bool session_bus_configured(const std::function<const char*(const char*)>& getenv_fn) {
  // Any non-empty address counts as configured without being checked, while an empty one counts as
  // unset.
  const char* address = getenv_fn("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = getenv_fn("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::error_code ec;
  // Otherwise only a socket named "bus" in the runtime directory counts. A missing directory or
  // stat error yields false through ec rather than throwing.
  return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

bool NotificationFacility::handle(const std::string& command, Invocation& call) {
  if (command == "is_permission_granted") {
    call.respond.resolve(Json(true));
    return true;
  }
  if (command == "request_permission" || command == "permission_state") {
    call.respond.resolve(Json("granted"));
    return true;
  }
  if (command == "notify") {
    const Json& a = call.args;
    // Texts are read from "options" when present, else from the arguments themselves. Missing
    // texts become empty strings.
    const Json options = a.is_object() && a.contains("options") ? a["options"] : a;
    // Without a configured bus GLib would try to launch one: refuse instead.
    if (!session_bus_configured([](const char* k) { return std::getenv(k); })) {
      call.respond.reject("notification failed: no session bus");
      return true;
    }
    // The responder is copied into the box, which is released to travel with the asynchronous
    // calls until on_notified.
    auto notice = std::make_unique<Notice>(
        Notice{call.respond, text_of(options, "title"), text_of(options, "body"), text_of(options, "icon")});
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, notice.release());
    return true;
  }
  return false;
}

std::string NotificationFacility::page_script() const {
  // Permission is checked once at load. Until that answer arrives it stays "default", and
  // notifications constructed meanwhile are not sent. close does nothing.
  return R"JS(
  var permission = "default";
  api.invoke("plugin:notification|is_permission_granted", {}).then(function (granted) {
    permission = granted ? "granted" : "default";
  }, function () {});
  function Notification(title, options) {
    options = options || {};
    this.title = String(title);
    this.body = options.body === undefined ? "" : String(options.body);
    this.icon = options.icon === undefined ? "" : String(options.icon);
    if (permission === "granted") {
      api.invoke("plugin:notification|notify", { options: { title: this.title, body: this.body, icon: this.icon } })
        .catch(function () {});
    }
  }
  Notification.prototype.close = function () {};
  Object.defineProperty(Notification, "permission", { get: function () { return permission; } });
  Notification.requestPermission = function (callback) {
    return api.invoke("plugin:notification|request_permission", {}).then(function (state) {
      permission = state;
      if (callback) callback(state);
      return state;
    });
  };
  try {
    Object.defineProperty(window, "Notification", { value: Notification, writable: true, configurable: true });
  } catch (e) {}
)JS";
}

}  // namespace platform
