/*
 * Starts the application. Eight facilities are registered on an AppBuilder, with the SQL facility
 * given the notes database and its migrations. The command dispatcher and the tray setup hook are
 * installed next. The builder is then run with an app context built from the page assets. That
 * context is built on a separate pthread with an 8 MiB stack, and the calling thread joins it
 * before running.
 */
#include "host/run.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>

#include "config/app_config.hpp"
#include "config/page_assets.hpp"
#include "host/dispatch.hpp"
#include "host/migrations.hpp"
#include "host/tray.hpp"
#include "platform/facilities/clipboard/clipboard_facility.hpp"
#include "platform/facilities/dialog/dialog_facility.hpp"
#include "platform/facilities/fs/fs_facility.hpp"
#include "platform/facilities/notification/notification_facility.hpp"
#include "platform/facilities/shell/shell_facility.hpp"
#include "platform/facilities/shortcut/shortcut_facility.hpp"
#include "platform/facilities/sql/sql_facility.hpp"
#include "platform/facilities/store/store_facility.hpp"

namespace quorvane {
namespace {

// 8 MiB, the size the spawn-failure message names.
constexpr size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  const platform::AssetMap* assets;
  // Left null until the thread assigns it; checked after the join.
  std::unique_ptr<platform::AppContext> result;
};

// The context is assembled on a thread of its own with a large stack.
platform::AppContext build_context_on_thread(const platform::AssetMap& assets) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  // job lives in this frame, and the pointer handed to the thread stays valid because pthread_join
  // waits for the thread before job goes out of scope.
  ContextJob job{&assets, nullptr};
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        pthread_setname_np(pthread_self(), "gen-context");
        auto* j = static_cast<ContextJob*>(p);
        j->result = std::make_unique<platform::AppContext>(build_app_context(*j->assets));
        return nullptr;
      },
      &job);
  // The attribute is needed only while the thread is created, so it is destroyed before the join.
  pthread_attr_destroy(&attr);
  if (rc != 0)
    platform::fatal(std::string("failed to spawn the generated context thread with an 8 MiB stack: ") +
                    std::strerror(rc));
  pthread_join(thread, nullptr);
  if (!job.result) platform::fatal("the generated context failed during its creation");
  // Moves the context out of its heap box; the unique_ptr frees the emptied box on return.
  return std::move(*job.result);
}

template <class F>
void add(platform::AppBuilder& builder, std::unique_ptr<F> facility) {
  // Any failed registration ends the process with the builder's message.
  if (auto r = builder.add_facility(std::move(facility)); !r) platform::fatal(r.error());
}

}  // namespace

void run_with(platform::LaunchOptions options) {
  platform::AppBuilder builder;
  add(builder, std::make_unique<platform::GlobalShortcutFacility>());
  add(builder, std::make_unique<platform::SqlFacility>(
                   std::map<std::string, std::vector<platform::Migration>>{{DATABASE_URL, MIGRATIONS()}}));
  add(builder, std::make_unique<platform::StoreFacility>());
  add(builder, std::make_unique<platform::NotificationFacility>());
  add(builder, std::make_unique<platform::ClipboardFacility>());
  add(builder, std::make_unique<platform::DialogFacility>(MAIN_WINDOW_LABEL));
  add(builder, std::make_unique<platform::ShellFacility>());
  add(builder, std::make_unique<platform::FsFacility>());
  builder.set_command_handler(&dispatch_command);
  builder.set_setup_hook(&setup_tray);
  builder.run(build_context_on_thread(PAGE_ASSETS), options);
}

// Plain start-up uses default-constructed launch options.
void run() { run_with({}); }

}  // namespace quorvane
