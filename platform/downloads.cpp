#include "platform/downloads.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/download_file.hpp"
#include "platform/log.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

constexpr const char* kStateKey = "platform-download";

// One download as we placed it; lives with the download object.
struct Placed {
  const DownloadNotice* notice;
  std::string name;          // the plain name asked for
  std::filesystem::path path;  // where it goes, once decided
  bool told = false;         // the page heard how it ended
};

// The folder the web view itself would take: the desktop's download folder, else home.
std::filesystem::path download_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) return dir;
  return g_get_home_dir();
}

Placed* placed(WebKitDownload* download) { return static_cast<Placed*>(g_object_get_data(G_OBJECT(download), kStateKey)); }

void tell_failed(Placed& p, const std::string& error) {
  if (p.told) return;
  p.told = true;
  log_line("A download of " + p.name + " failed: " + error);
  (*p.notice)(kDownloadFailedEvent, Json{{"name", to_well_formed_utf8(p.name)}, {"error", to_well_formed_utf8(error)}});
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  Placed& p = *placed(download);
  p.name = plain_file_name(suggested ? suggested : "");
  // The empty file made here holds the name until the web view writes the download over it.
  auto made = create_free_file(download_folder(), p.name);
  if (!made) {
    tell_failed(p, made.error());
    webkit_download_cancel(download);
    return TRUE;
  }
  p.path = made.value();
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, p.path.c_str());
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  Placed& p = *static_cast<Placed*>(data);
  // The file made for it goes again while nothing came into it.
  struct stat st {};
  if (!p.path.empty() && ::lstat(p.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
    ::unlink(p.path.c_str());
  tell_failed(p, error && error->message ? error->message : "the download failed");
}

void on_finished(WebKitDownload*, gpointer data) {
  Placed& p = *static_cast<Placed*>(data);
  // "failed" comes before "finished" for a download that failed.
  if (p.told) return;
  p.told = true;
  (*p.notice)(kDownloadFinishedEvent, Json{{"path", to_well_formed_utf8(p.path.string())}});
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* p = new Placed{static_cast<const DownloadNotice*>(data), {}, {}, false};
  g_object_set_data_full(G_OBJECT(download), kStateKey, p, [](gpointer d) { delete static_cast<Placed*>(d); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), p);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), p);
}

}  // namespace

void save_downloads_under_free_names(WebKitWebContext* context, DownloadNotice notice) {
  g_signal_connect_data(context, "download-started", G_CALLBACK(on_download_started),
                        new DownloadNotice(std::move(notice)),
                        [](gpointer d, GClosure*) { delete static_cast<DownloadNotice*>(d); }, GConnectFlags(0));
}

}  // namespace platform
