// SIGKILLs at random moments of store saves and exports: every file a user can see is
// whole, the hidden copies left behind go at the next start and before the next export.
// QUORVANE_KILLS sets the number of kills (bench/kill_campaign.sh runs a long campaign).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "host/commands/export.hpp"
#include "platform/atomic_file.hpp"
#include "platform/facilities/store/store_facility.hpp"
#include "platform/facilities/store/store_file.hpp"
#include "support/sql_store_test_host.hpp"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using platform::Json;

constexpr std::size_t kPad = 256 * 1024;  // large enough that a kill often lands inside a write
constexpr int kNotes = 400;

std::string notes_json() {
  Json notes = Json::array();
  for (int i = 0; i < kNotes; ++i)
    notes.push_back({{"id", std::to_string(i)}, {"title", "Note " + std::to_string(i)},
                     {"content", std::string(600, 'c')}, {"tags", {"t"}}, {"entities", Json::array()},
                     {"connections", Json::array()}, {"summary", "s"}, {"source", "text"},
                     {"created_at", "C"}, {"updated_at", "U"}});
  return notes.dump();
}

// The child's endless work: the two store files and an export, over and over.
[[noreturn]] void write_forever(const fs::path& data_dir) {
  const std::string notes = notes_json();
  for (std::int64_t round = 0;; ++round) {
    for (const char* name : {"settings.json", "graph.json"})
      platform::write_store_file(data_dir / name, Json{{"round", round}, {"pad", std::string(kPad, 'p')}});
    if (round % 2 == 0) export_notes("markdown", notes);
  }
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Figures {
  int kills = 0;
  int files_checked = 0;
  std::vector<std::string> faults;
  int hidden_left = 0;  // temporary copies the kills left behind
};

// Every visible file is whole; hidden ones are counted.
void check_folder(const fs::path& dir, bool exports, Figures& figures) {
  if (!fs::exists(dir)) return;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (platform::is_temporary_copy_name(name)) {
      figures.hidden_left++;
      continue;
    }
    figures.files_checked++;
    if (exports) {
      std::string text = read_all(e.path());
      bool whole = text.rfind("# Quorvane Export\n\n", 0) == 0 &&
                   text.find("## Note " + std::to_string(kNotes - 1) + "\n") != std::string::npos &&
                   text.ends_with("---\n\n");
      if (!whole) figures.faults.push_back("a partial export: " + name + " of " + std::to_string(text.size()) + " bytes");
      continue;
    }
    auto entries = platform::read_store_file(e.path());
    if (!entries || !entries.value().contains("round") || entries.value().value("pad", "").size() != kPad)
      figures.faults.push_back("a damaged store file: " + name);
  }
}

int kills_wanted() {
  const char* text = std::getenv("QUORVANE_KILLS");
  return text && std::atoi(text) > 0 ? std::atoi(text) : 6;
}

TEST(KillCampaign, KillsDuringSavesAndExportsLeaveEveryVisibleFileWhole) {
  sqlstore_test::TempXdg xdg;
  const fs::path home = xdg.root() / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  const fs::path data_dir = xdg.data_dir();
  const fs::path export_dir = home / "QuorvaneExports";
  fs::create_directories(data_dir);

  Figures figures;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> when(1, 60);
  int hidden_seen = 0;
  for (int k = 0; k < kills_wanted(); ++k) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) write_forever(data_dir);
    // Random moments are the point here: the kill must land anywhere in the work.
    std::this_thread::sleep_for(std::chrono::milliseconds(when(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    figures.kills++;
    check_folder(data_dir, false, figures);
    check_folder(export_dir, true, figures);
    hidden_seen = std::max(hidden_seen, figures.hidden_left);
    figures.hidden_left = 0;
  }

  // The next start clears the data folder, the next export its folder.
  {
    sqlstore_test::FacilityTestHost host;
    platform::StoreFacility store;
    store.init(host);
  }
  ASSERT_TRUE(export_notes("markdown", notes_json()));
  check_folder(data_dir, false, figures);
  check_folder(export_dir, true, figures);
  std::printf("kills: %d, files checked: %d, faults: %zu, most hidden copies left at once: %d, left after cleanup: %d\n",
              figures.kills, figures.files_checked, figures.faults.size(), hidden_seen, figures.hidden_left);
  for (const auto& f : figures.faults) ADD_FAILURE() << f;
  EXPECT_EQ(figures.hidden_left, 0);
}

}  // namespace
}  // namespace quorvane
