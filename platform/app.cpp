/*
 * Runs the whole application. AppBuilder collects facilities, a command handler and a setup hook
 * into a State, which is also the FacilityHost that facilities and the hook see. run stores and
 * checks the context, starts GTK, chooses rendering, builds the router with the event and app-info
 * facilities ahead of the registered ones, then makes the WebKit context. The window, IPC channel
 * and close handling are made on the first loop turn, and the setup hook runs after them. When the
 * last window is destroyed the loop quits, facilities get on_exit, and the process ends without
 * running destructors.
 */
#include "platform/app.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdio>
#include <map>

#include "platform/answer_file.hpp"
#include "platform/atomic_file.hpp"
#include "platform/close_request.hpp"
#include "platform/downloads.hpp"
#include "platform/memory_settings.hpp"
#include "platform/facilities/app_info/app_info_facility.hpp"
#include "platform/facilities/event/event_facility.hpp"
#include "platform/gl_probe.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/ipc.hpp"
#include "platform/ipc_bridge_script.hpp"
#include "platform/ipc_key.hpp"
#include "platform/log.hpp"
#include "platform/paths.hpp"
#include "platform/router.hpp"
#include "platform/runtime.hpp"
#include "platform/scheme.hpp"
#include "platform/version_numbers.hpp"
#include "platform/window.hpp"

namespace platform {

void fatal(const std::string& message) {
  log_line("fatal: " + message);
  // _Exit skips atexit handlers and static destructors, so nothing half-built is torn down after a
  // start-up failure.
  std::_Exit(101);
}

namespace {

// How long a close request waits for the page's answer before the window closes anyway.
constexpr std::chrono::milliseconds kCloseAnswerBound{2000};

// Names the platform's own parts answer under.
constexpr std::array<std::string_view, 10> kReserved{"core",  "app",  "event", "window", "webview",
                                                    "path", "image", "menu",  "resources", "tray"};

}  // namespace

// The members are filled by run step by step: events, router and web_context stay unset until run
// reaches them, and channel and close_request until the first loop turn.
struct AppBuilder::State final : FacilityHost {
  std::vector<std::unique_ptr<Facility>> facilities;
  CommandHandler handler;
  SetupHook setup;
  AppContext context;
  LaunchOptions options;
  std::unique_ptr<EventFacility> events;
  std::unique_ptr<AppInfoFacility> app_info;
  std::unique_ptr<Router> router;
  std::map<std::string, WebWindow> windows;
  std::unique_ptr<IpcChannel> channel;
  std::unique_ptr<CloseRequest> close_request;
  // A fresh key is made when the builder is made; run replaces it when the launcher supplies one,
  // before page_scripts embeds it in the bridge script.
  std::string key = make_ipc_key();
  GObjectPtr<WebKitWebContext> web_context;
  RenderChoice rendering;

  Runtime& runtime() override { return Runtime::instance(); }
  std::optional<std::filesystem::path> app_config_dir() const override {
    // Both folders are the user's base folder joined with the application identifier, and nothing
    // when the base folder is unknown.
    auto base = user_config_dir();
    if (!base) return std::nullopt;
    return *base / context.info.identifier;
  }
  std::optional<std::filesystem::path> app_data_dir() const override {
    auto base = user_data_dir();
    if (!base) return std::nullopt;
    return *base / context.info.identifier;
  }
  void emit(const std::string& event, const Json& payload) override { events->emit(event, payload); }
  GtkWindow* window(const std::string& label) override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.window;
  }

  // Evaluates the script in every open window's view without waiting for a result; this is how the
  // event facility reaches the pages.
  void run_in_pages(const std::string& script) {
    for (auto& [label, w] : windows)
      webkit_web_view_evaluate_javascript(w.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  std::vector<std::string> page_scripts() const {
    // The bridge script comes first, so the wrapped facility scripts and the rendering script run
    // after it; a facility with an empty script adds nothing.
    std::vector<std::string> scripts{ipc_bridge_script(key, context.window.label, context.names)};
    for (const auto& f : facilities)
      if (auto s = f->page_script(); !s.empty()) scripts.push_back(facility_page_script(s, context.names));
    if (auto s = rendering_page_script(rendering); !s.empty()) scripts.push_back(std::move(s));
    return scripts;
  }

  void make_web_context() {
    // Without an app data folder the storage falls back to GLib's user data folder itself, so it
    // lands in that folder's webview subfolder, shared by no identifier.
    std::string data = app_data_dir() ? app_data_dir()->string() : std::string(g_get_user_data_dir());
    std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / context.info.identifier).string();
    // Persistent storage between runs (local storage, caches) under our own folders.
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", (data + "/webview").c_str(), "base-cache-directory", cache.c_str(), nullptr));
    web_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    // One page from memory: no page or resource caches beyond what it is showing.
    webkit_web_context_set_cache_model(web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(web_context.get(), context.names, *context.assets);
    save_downloads_under_free_names(web_context.get(),
                                    [this](const std::string& event, const Json& payload) { events->emit(event, payload); });
    // Large answers reach the page through a module in its web process, when it is there.
    if (auto dir = answer_taker_dir()) {
      webkit_web_context_set_web_extensions_directory(web_context.get(), dir->c_str());
      // The module receives the page origin and its own name as a pair of strings when it starts.
      webkit_web_context_set_web_extensions_initialization_user_data(
          web_context.get(),
          g_variant_new("(ss)", context.names.origin().c_str(), context.names.answer_taker().c_str()));
    }
    // Automation is switched on only through LaunchOptions; the signal gives each session the
    // app's name and version and routes its view requests to on_create_web_view.
    if (options.automation) {
      webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
      g_signal_connect(web_context.get(), "automation-started", G_CALLBACK(&State::on_automation_started), this);
    }
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto* state = static_cast<State*>(self);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, state->context.info.name.c_str());
    const VersionNumbers version = version_numbers(state->context.info.version);
    webkit_application_info_set_version(info, version.major, version.minor, version.micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&State::on_create_web_view), self);
  }

  // The session drives the one window's view, which was made controllable.
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self) {
    auto* state = static_cast<State*>(self);
    auto it = state->windows.find(state->context.window.label);
    return it == state->windows.end() ? nullptr : it->second.view;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // Each new load drops the registered event listeners, as they belonged to the page being
    // replaced and the new page registers its own.
    if (event == WEBKIT_LOAD_STARTED) static_cast<State*>(self)->events->forget_listeners();
  }

  // First turn of the event loop: the window, then the setup hook.
  void first_turn() {
    const WindowConfig& wc = context.window;
    const std::string origin = context.names.origin();
    // The page address is the origin followed by a slash and the configured path.
    auto created = create_web_window(wc, web_context.get(), origin, page_scripts(), origin + "/" + wc.url,
                                     options.automation, rendering.composited);
    if (!created) fatal("Failed to setup app: " + created.error());
    WebWindow w = created.value();
    windows[w.label] = w;
    // The channel and the close request need the live view and window, so they are made here,
    // after the window exists and before the setup hook sees the host.
    channel = std::make_unique<IpcChannel>(w.view, w.content.get(), context.names, w.label, key, *router);
    g_signal_connect(w.view, "load-changed", G_CALLBACK(&State::on_load_changed), this);
    g_signal_connect(w.window, "destroy", G_CALLBACK(&State::on_window_destroyed), this);
    close_request = std::make_unique<CloseRequest>(w.window, w.view, *events, kCloseAnswerBound);
    if (setup) setup(*this);
  }

  static void on_window_destroyed(GtkWidget* widget, gpointer self) {
    auto* state = static_cast<State*>(self);
    for (auto it = state->windows.begin(); it != state->windows.end(); ++it)
      if (GTK_WIDGET(it->second.window) == widget) {
        // Destroying the main window drops the IPC channel, which was built on that window's view.
        if (it->first == state->context.window.label) state->channel.reset();
        state->windows.erase(it);
        // The erase invalidates the iterator, so the loop must stop here.
        break;
      }
    // The last window closed: the application exits.
    if (state->windows.empty()) gtk_main_quit();
  }
};

AppBuilder::AppBuilder() : state_(std::make_unique<State>()) {}
AppBuilder::~AppBuilder() = default;

Result<Unit> AppBuilder::add_facility(std::unique_ptr<Facility> facility) {
  // A null facility or one whose name exactly equals a platform part is refused; the caller treats
  // the error as fatal.
  if (!facility) return Result<Unit>::err("expected a valid facility");
  for (auto r : kReserved)
    if (facility->name() == r) return Result<Unit>::err("expected a valid facility: " + std::string(r) + " is reserved");
  state_->facilities.push_back(std::move(facility));
  return Result<Unit>::ok({});
}

void AppBuilder::set_command_handler(CommandHandler handler) { state_->handler = std::move(handler); }
void AppBuilder::set_setup_hook(SetupHook hook) { state_->setup = std::move(hook); }

void AppBuilder::run(AppContext context, LaunchOptions options) {
  State& s = *state_;
  // The context and options are stored before anything else, as the checks below and every later
  // step read them from State.
  s.context = std::move(context);
  s.options = options;
  if (!s.context.assets) fatal("Failed to run application: no page assets");
  const PageNames& names = s.context.names;
  if (names.scheme.empty() || names.api_global.empty() || names.message_handler.empty())
    fatal("Failed to run application: the page names are not set");

  // Before any other thread runs: the environment is changed only here.
  map_large_blocks_apart();
  // The window system lives on this thread from now on.
  if (!gtk_init_check(nullptr, nullptr)) fatal("Failed to run application: cannot open the display");
  Runtime::instance();
  // A launcher choice wins and is logged as set by the launcher; otherwise the default display
  // decides.
  s.rendering = options.composited ? RenderChoice{*options.composited, "set by the launcher"}
                                   : choose_display_rendering(gdk_display_get_default());
  log_line(rendering_line(s.rendering));
  // The key must be settled here, before first_turn builds the page scripts and the IPC channel
  // from it.
  if (options.ipc_key) s.key = *options.ipc_key;

  // The lambda holds State by reference, which lives as long as the builder and so for the whole
  // run.
  s.events = std::make_unique<EventFacility>([&s](const std::string& script) { s.run_in_pages(script); },
                                             s.context.names.api_global);
  s.app_info = std::make_unique<AppInfoFacility>(s.context.info);
  s.router = std::make_unique<Router>(s.context.permissions, s.handler);
  s.router->add(s.events.get());
  s.router->add(s.app_info.get());
  // Registered facilities are initialised and routed in registration order after the two built-in
  // ones; the first init error ends the process.
  for (auto& f : s.facilities) {
    if (auto error = f->init(s)) fatal("Failed to run application: " + *error);
    s.router->add(f.get());
  }
  s.make_web_context();

  // A high-priority idle source runs first_turn on the loop's first turn ahead of ordinary
  // sources, and returning G_SOURCE_REMOVE makes it run once.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        static_cast<State*>(self)->first_turn();
        return G_SOURCE_REMOVE;
      },
      &s, nullptr);
  gtk_main();

  // On the way out every facility writes or closes what it holds; pending
  // background work dies with the process, and the copies of the writes it cut short with it.
  for (auto& f : s.facilities) f->on_exit();
  abandon_writes_in_flight();
  // _Exit flushes no stdio buffers, so buffered output is flushed by hand before the process ends.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace platform
