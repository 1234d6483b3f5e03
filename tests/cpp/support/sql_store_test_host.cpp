/*
 * This file provides what facility tests run against. FacilityTestHost joins the per-user config
 * and data folders with the application identifier, and it records emitted events under a mutex.
 * start_call dispatches a command as the IPC layer would, with a responder that fulfils a shared
 * promise, and call waits on it. TempXdg points both XDG variables into a fresh temporary folder
 * and removes it afterwards.
 */
#include "sql_store_test_host.hpp"

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "platform/paths.hpp"

namespace sqlstore_test {

std::optional<std::filesystem::path> FacilityTestHost::app_config_dir() const {
  auto dir = platform::user_config_dir();
  if (!dir) return std::nullopt;
  return *dir / "com.quorvane.desktop";
}

std::optional<std::filesystem::path> FacilityTestHost::app_data_dir() const {
  auto dir = platform::user_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "com.quorvane.desktop";
}

void FacilityTestHost::emit(const std::string& event, const Json& payload) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(event, payload);
}

std::vector<std::pair<std::string, Json>> FacilityTestHost::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::future<Answer> start_call(platform::Facility& facility, const std::string& command, Json args) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  // The invocation is named "plugin:<facility name>|<command>". The promise is shared so the
  // answer can arrive on any thread.
  platform::Invocation inv{"plugin:" + std::string(facility.name()) + "|" + command, std::move(args), false, "main",
                           platform::Responder([promise](bool ok, platform::AnswerText payload) {
                             promise->set_value(Answer{ok, *payload, true});
                           })};
  // An unknown command is rejected here, so the future still settles.
  if (!facility.handle(command, inv)) inv.respond.reject("Command " + inv.name + " not found");
  return future;
}

Answer call(platform::Facility& facility, const std::string& command, Json args, std::chrono::milliseconds timeout) {
  auto future = start_call(facility, command, std::move(args));
  // On timeout the Answer has settled false. A late answer still fills the promise, but nothing
  // reads it.
  if (future.wait_for(timeout) != std::future_status::ready) return Answer{false, "no answer in time", false};
  return future.get();
}

TempXdg::TempXdg() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "sqlstore-XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why it writes into the string's own buffer.
  root_ = ::mkdtemp(tmpl.data());
  ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
}

TempXdg::~TempXdg() {
  std::error_code ec;
  // Tests may leave read-only folders behind.
  for (auto& entry : std::filesystem::recursive_directory_iterator(root_, ec))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
}

std::string read_file(const std::filesystem::path& path) {
  // A missing file reads as "".
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace sqlstore_test
