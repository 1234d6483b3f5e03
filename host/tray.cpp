#include "host/tray.hpp"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "config/app_config.hpp"
#include "platform/atomic_file.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/log.hpp"

namespace quorvane {

namespace {

// The few indicator functions we use, declared by their documented C signatures.
using IndicatorNew = void* (*)(const char* id, const char* icon_name, int category);
using IndicatorSetStatus = void (*)(void* indicator, int status);
using IndicatorSetIconFull = void (*)(void* indicator, const char* icon_name, const char* icon_desc);
using IndicatorSetMenu = void (*)(void* indicator, GtkMenu* menu);
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

// The process's one tray icon, kept until exit like the indicator that shows it.
TrayIcon* g_tray = nullptr;
std::filesystem::path g_icon_dir;

void remove_icon_file() {
  std::error_code ec;
  if (!g_icon_dir.empty()) std::filesystem::remove_all(g_icon_dir, ec);
}

constexpr std::string_view kIconDirPrefix = "quorvane-tray-";

// Folders of runs that were killed before their exit handler ran.
void remove_stale_icon_dirs(const std::filesystem::path& temp) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kIconDirPrefix, 0) != 0) continue;
    const std::string digits = name.substr(kIconDirPrefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), ec);
  }
}

// The indicator takes a picture file: the PNG goes to a per-process temporary folder.
platform::Result<std::filesystem::path> write_icon_file() {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) return platform::Result<std::filesystem::path>::err(ec.message());
  remove_stale_icon_dirs(dir);
  dir /= std::string(kIconDirPrefix) + std::to_string(getpid());
  std::filesystem::create_directories(dir, ec);
  if (ec) return platform::Result<std::filesystem::path>::err(ec.message());
  auto file = dir / "tray-icon.png";
  auto written = platform::write_file_atomically(
      file, std::string_view(reinterpret_cast<const char*>(TRAY_ICON_PNG.data()), TRAY_ICON_PNG.size()));
  if (!written) return platform::Result<std::filesystem::path>::err(written.error());
  g_icon_dir = dir;
  std::atexit(remove_icon_file);
  return platform::Result<std::filesystem::path>::ok(file);
}

// Shows the icon through the indicator library; false when it cannot be created.
bool create_indicator(void* library, const TrayIcon& tray) {
  auto make = reinterpret_cast<IndicatorNew>(dlsym(library, "app_indicator_new"));
  auto set_status = reinterpret_cast<IndicatorSetStatus>(dlsym(library, "app_indicator_set_status"));
  auto set_icon = reinterpret_cast<IndicatorSetIconFull>(dlsym(library, "app_indicator_set_icon_full"));
  auto set_menu = reinterpret_cast<IndicatorSetMenu>(dlsym(library, "app_indicator_set_menu"));
  if (!make || !set_status || !set_icon || !set_menu) return false;
  auto file = write_icon_file();
  if (!file) return false;
  const std::string path = file.value().string();
  void* indicator = make(tray.id.c_str(), path.c_str(), kCategoryApplicationStatus);
  if (!indicator) return false;
  set_icon(indicator, path.c_str(), tray.tooltip.c_str());
  // The indicator is hidden until it has a menu; an empty one shows nothing on click.
  GtkWidget* menu = gtk_menu_new();
  set_menu(indicator, GTK_MENU(menu));
  set_status(indicator, kStatusActive);
  return true;
}

// The decoder hands back whatever rows it got from a cut-short file, so the
// chunk structure is checked first: every chunk whole, its CRC right, IEND last.
std::optional<std::string> png_structure_error(std::span<const unsigned char> png) {
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin())) return "not a PNG file";
  std::size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const unsigned char* p = png.data() + pos;
    const std::uint32_t len = (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    if (len > png.size() - pos - 12) return "PNG chunk cut short";
    const unsigned char* c = p + 8 + len;
    const std::uint32_t stored = (std::uint32_t(c[0]) << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
    if (::crc32(0, p + 4, 4 + len) != stored) return "PNG chunk CRC mismatch";
    pos += 12 + len;
    if (std::memcmp(p + 4, "IEND", 4) == 0) return std::nullopt;
  }
  return "PNG file ends before its IEND chunk";
}

}  // namespace

platform::Result<RgbaImage> decode_png_rgba(std::span<const unsigned char> png) {
  using R = platform::Result<RgbaImage>;
  if (auto broken = png_structure_error(png)) return R::err(*broken);
  auto loader = platform::GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return R::err("no PNG decoder available");
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error);
  // Close even after a failed write: the loader insists on it.
  ok = gdk_pixbuf_loader_close(loader.get(), ok ? &error : nullptr) && ok;
  if (!ok) {
    std::string text = error ? error->message : "the picture could not be decoded";
    g_clear_error(&error);
    return R::err(text);
  }
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!decoded) return R::err("the picture could not be decoded");
  auto pixbuf = platform::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!pixbuf) return R::err("the picture could not be converted to RGBA");
  RgbaImage image;
  image.width = gdk_pixbuf_get_width(pixbuf.get());
  image.height = gdk_pixbuf_get_height(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* px = gdk_pixbuf_read_pixels(pixbuf.get());
  image.pixels.reserve(std::size_t(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y)
    image.pixels.insert(image.pixels.end(), px + std::size_t(y) * stride,
                        px + std::size_t(y) * stride + std::size_t(image.width) * 4);
  return R::ok(std::move(image));
}

platform::Result<void*> load_indicator_library(std::span<const char* const> names) {
  std::string message = "Failed to load ayatana-appindicator3 or appindicator3 dynamic library";
  for (const char* name : names) {
    if (void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL)) return platform::Result<void*>::ok(handle);
    const char* why = dlerror();
    message += "\n";
    message += why ? why : name;
  }
  return platform::Result<void*>::err(message);
}

bool session_bus_known(const char* address, const char* runtime_dir) {
  if (address && *address) return true;
  if (!runtime_dir || !*runtime_dir) return false;
  std::error_code ec;
  return std::filesystem::is_socket(std::filesystem::path(runtime_dir) / "bus", ec);
}

bool is_left_click_release(const TrayEvent& event) {
  return event.kind == TrayEvent::Kind::Click && event.button == TrayEvent::Button::Left &&
         event.state == TrayEvent::State::Up;
}

void on_tray_click(TrayIcon& tray, const TrayEvent& event) {
  if (!is_left_click_release(event) || !tray.app) return;
  GtkWindow* window = tray.app->window(MAIN_WINDOW_LABEL);
  if (!window) return;
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
}

void setup_tray(platform::FacilityHost& app) {
  auto picture = decode_png_rgba(TRAY_ICON_PNG);
  if (!picture) {
    platform::log_line("Failed to load tray icon: " + picture.error());
    return;
  }
  if (g_tray) return;
  // The indicator library would start a bus of its own through dbus-launch, where no
  // indicator service listens, and print two warnings when it cannot.
  if (!session_bus_known(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))) {
    platform::log_line("No session bus: running without a tray icon");
    return;
  }
  auto library = load_indicator_library(INDICATOR_LIBRARIES);
  if (!library) {
    // An optional tray must not take the application down: say why and run on without it.
    platform::log_line(library.error());
    return;
  }
  auto tray = std::make_unique<TrayIcon>();
  tray->id = "quorvane-" + std::to_string(getpid());
  tray->tooltip = PRODUCT_NAME;
  tray->app = &app;
  tray->on_event = on_tray_click;
  if (!create_indicator(library.value(), *tray)) return;
  g_tray = tray.release();
}

}  // namespace quorvane
