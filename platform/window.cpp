#include "platform/window.hpp"

#include <string>
#include <string_view>

#include "platform/gobject_ptr.hpp"
#include "platform/log.hpp"
#include "platform/own_origin.hpp"
#include "platform/page_menu.hpp"

namespace platform {
namespace {

void set_icon(GtkWindow* window, const WindowConfig& config) {
  if (config.icon_rgba.size() != static_cast<size_t>(config.icon_width) * config.icon_height * 4 ||
      config.icon_rgba.empty())
    return;
  auto icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      config.icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, config.icon_width, config.icon_height,
      config.icon_width * 4, nullptr, nullptr));
  gtk_window_set_icon(window, icon.get());
}

WebKitSettings* page_settings(bool composited) {
  WebKitSettings* s = webkit_settings_new();
  webkit_settings_set_enable_javascript(s, TRUE);
  webkit_settings_set_enable_developer_extras(s, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(s, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_enable_media_stream(s, TRUE);
  webkit_settings_set_enable_webaudio(s, TRUE);
  if (!composited) webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return s;
}

// What the permission handler of one window reads; freed with the handler.
struct AskContext {
  GtkWindow* window;  // owned by GTK; outlives its view's handlers
  std::string origin;
  std::string question;
};

// Microphone capture for our own page is the user's call, asked in a dialog;
// every other permission (camera, screen, location, ...) is refused.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  const auto& asking = *static_cast<const AskContext*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  bool ours = uri && is_own_address(uri, asking.origin);
  if (!ours || !WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  if (webkit_user_media_permission_is_for_video_device(media) || !webkit_user_media_permission_is_for_audio_device(media)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  GtkWidget* ask = gtk_message_dialog_new(asking.window, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", asking.question.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(ask),
                                           "The recording stays on this computer; only its size is kept.");
  gtk_dialog_add_buttons(GTK_DIALOG(ask), "Deny", GTK_RESPONSE_REJECT, "Allow", GTK_RESPONSE_ACCEPT, nullptr);
  // The request lives with the dialog's handler until the user answers.
  auto* held = new GObjectPtr<WebKitPermissionRequest>(GObjectPtr<WebKitPermissionRequest>::share(request));
  g_signal_connect_data(
      ask, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
        auto* req = static_cast<GObjectPtr<WebKitPermissionRequest>*>(data)->get();
        if (response == GTK_RESPONSE_ACCEPT) webkit_permission_request_allow(req);
        else webkit_permission_request_deny(req);
        gtk_widget_destroy(GTK_WIDGET(dialog));
      }),
      held, [](gpointer data, GClosure*) { delete static_cast<GObjectPtr<WebKitPermissionRequest>*>(data); },
      GConnectFlags(0));
  gtk_widget_show(ask);
  return TRUE;
}

// Neither the window nor any frame in it leaves our pages: a page of another origin would
// share the view's message handler. Links out go to the desktop through the link opener
// (the page hands them over), so a navigation away is refused, as is a new window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer origin) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      navigation_stays_ours(uri, *static_cast<const std::string*>(origin)))
    return FALSE;
  std::string_view shown = uri ? std::string_view(uri).substr(0, 200) : std::string_view("an unnamed address");
  log_line("refused to leave our pages for " + std::string(shown));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

MenuEntry menu_entry(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return MenuEntry::kSeparator;
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return MenuEntry::kEditing;
    default:
      return MenuEntry::kOther;
  }
}

// The view's own menu offers Back, Forward, Stop and Reload (a Reload throws away what the page
// has not stored yet) and opening links and media in windows we refuse: only editing entries stay.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  std::vector<MenuEntry> entries;
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next)
    entries.push_back(menu_entry(WEBKIT_CONTEXT_MENU_ITEM(at->data)));
  const std::vector<bool> kept = kept_menu_entries(entries);
  for (size_t i = kept.size(); i-- > 0;)
    if (!kept[i]) webkit_context_menu_remove(menu, webkit_context_menu_get_item_at_position(menu, static_cast<guint>(i)));
  // TRUE shows no menu: nothing is left in it.
  return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

Result<WebWindow> create_web_window(const WindowConfig& config, WebKitWebContext* context, const std::string& origin,
                                    const std::vector<std::string>& scripts, const std::string& start_uri,
                                    bool controlled_by_automation, bool composited) {
  WebWindow w;
  w.label = config.label;
  w.content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // Our scripts (the page API object holds the per-run key) go only into our own pages.
  const std::string ours = origin + "/*";
  const gchar* allow[] = {ours.c_str(), nullptr};
  for (const auto& source : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(w.content.get(), script);
    webkit_user_script_unref(script);
  }
  auto settings = GObjectPtr<WebKitSettings>::adopt(page_settings(composited));
  w.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                        w.content.get(), "settings", settings.get(), "is-controlled-by-automation",
                                        controlled_by_automation ? TRUE : FALSE, nullptr));
  if (!w.view) return Result<WebWindow>::err("the web view could not be created");

  w.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(w.window, config.title.c_str());
  gtk_window_set_default_size(w.window, config.width, config.height);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(w.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (config.center) gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
  set_icon(w.window, config);
  gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
  // A page's window.close() (and a WebDriver session's end) closes the window.
  g_signal_connect_swapped(w.view, "close", G_CALLBACK(gtk_widget_destroy), w.window);
  g_signal_connect_data(w.view, "decide-policy", G_CALLBACK(on_decide_policy), new std::string(origin),
                        [](gpointer p, GClosure*) { delete static_cast<std::string*>(p); }, GConnectFlags(0));
  g_signal_connect(w.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect_data(w.view, "permission-request", G_CALLBACK(on_permission_request),
                        new AskContext{w.window, origin, config.microphone_question},
                        [](gpointer p, GClosure*) { delete static_cast<AskContext*>(p); }, GConnectFlags(0));
  webkit_web_view_load_uri(w.view, start_uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(w.window));
  gtk_widget_grab_focus(GTK_WIDGET(w.view));
  return Result<WebWindow>::ok(w);
}

}  // namespace platform
