#pragma once
// A real FacilityHost for facility tests: a real runtime, the per-user
// directories joined with the application identifier, and a record of events.
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/facility.hpp"
#include "platform/runtime.hpp"
#include "support/answer_collector.hpp"

namespace sqlstore_test {

using platform::Json;

class FacilityTestHost final : public platform::FacilityHost {
 public:
  FacilityTestHost() : runtime_(4) {}
  ~FacilityTestHost() override { runtime_.shutdown(); }
  platform::Runtime& runtime() override { return runtime_; }
  std::optional<std::filesystem::path> app_config_dir() const override;
  std::optional<std::filesystem::path> app_data_dir() const override;
  void emit(const std::string& event, const Json& payload) override;
  GtkWindow* window(const std::string&) override { return nullptr; }

  std::vector<std::pair<std::string, Json>> events() const;

 private:
  platform::Runtime runtime_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

using quorvane::testing::Answer;

// Calls `facility.handle(command, ...)` as the IPC layer would; the future holds the answer.
std::future<Answer> start_call(platform::Facility& facility, const std::string& command, Json args);
// start_call, then waits for the answer.
Answer call(platform::Facility& facility, const std::string& command, Json args,
            std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A fresh folder set as XDG_CONFIG_HOME and XDG_DATA_HOME for one test; removed afterwards.
class TempXdg {
 public:
  TempXdg();
  ~TempXdg();
  TempXdg(const TempXdg&) = delete;
  TempXdg& operator=(const TempXdg&) = delete;
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path config_dir() const { return root_ / "config" / "com.quorvane.desktop"; }
  std::filesystem::path data_dir() const { return root_ / "data" / "com.quorvane.desktop"; }

 private:
  std::filesystem::path root_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace sqlstore_test
