// Replacements of an open database racing the page's saves and reloads and a second program's
// reads, as a sync tool restoring files while the user works would. Each round puts another
// file at the path one of five ways; then every save sent after it must be acknowledged and in
// that file, which holds its own rows, the page's writes and nothing of any other file's.
// QUORVANE_REPLACEMENTS sets the number of rounds (bench/replacement_stress.sh runs a long one).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/facilities/sql/sql_connection.hpp"
#include "platform/facilities/sql/sql_facility.hpp"
#include "support/sql_raw_db.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

namespace fs = std::filesystem;
using namespace sqlstore_test;
using platform::Migration;

const std::string kUrl = "sqlite:notes.db";

std::vector<Migration> migrations() {
  return {{1, "create notes", "CREATE TABLE notes (id TEXT PRIMARY KEY, origin TEXT NOT NULL)"},
          {2, "create todos", "CREATE TABLE todos (id TEXT PRIMARY KEY)"}};
}

int rounds() {
  const char* text = std::getenv("QUORVANE_REPLACEMENTS");
  return text ? std::max(1, std::atoi(text)) : 25;
}

struct Sent {
  int generation;  // the file at the path when the save was sent
  bool acknowledged = false;
  bool answered = false;
};

class Stress {
 public:
  Stress() {
    sql_ = std::make_unique<platform::SqlFacility>(std::map<std::string, std::vector<Migration>>{{kUrl, migrations()}});
    sql_->init(host_);
    EXPECT_TRUE(call(*sql_, "load", {{"db", kUrl}}).ok);
    EXPECT_TRUE(fs::exists(file()));
    template_ = xdg_.config_dir() / "template.db";
    EXPECT_EQ(RawDb(file()).exec("VACUUM INTO '" + template_.string() + "'"), "");
    // In WAL mode, as the program makes its files (and so their copies are): a file in rollback
    // mode renamed over while a write of the program's is under way can be rolled back by the
    // second program with the program's journal, which SQLite finds by the path alone.
    EXPECT_EQ(RawDb(template_).exec("PRAGMA journal_mode = WAL"), "");
  }
  ~Stress() { sql_->on_exit(); }

  fs::path file() const { return xdg_.config_dir() / "notes.db"; }

  // Puts the file of `generation` at the path, one of five ways; answers the rows it brings.
  std::set<std::string> replace(int generation) {
    const std::string origin = "file " + std::to_string(generation);
    const fs::path staged = xdg_.config_dir() / ("staged-" + std::to_string(generation) + ".db");
    std::set<std::string> rows;
    auto fill = [&](RawDb& db) {
      for (int i = 0; i < 3; ++i) {
        std::string id = origin + " row " + std::to_string(i);
        EXPECT_EQ(db.exec("INSERT INTO notes VALUES ('" + id + "', '" + origin + "')"), "");
        rows.insert(id);
      }
    };
    switch (generation % 5) {
      case 0: {  // renamed over
        fs::copy_file(template_, staged);
        {
          RawDb db(staged);  // its close writes the log into the file and removes it
          fill(db);
        }
        fs::rename(staged, file());
        break;
      }
      case 1: {  // renamed over together with its own log, where its rows live, and its index
        fs::copy_file(template_, staged);
        RawDb db(staged);
        EXPECT_EQ(db.exec("PRAGMA wal_autocheckpoint = 0"), "");
        fill(db);
        const std::string incoming = file().string() + ".incoming";
        for (const char* part : {"", "-wal", "-shm"}) fs::copy_file(staged.string() + part, incoming + part);
        for (const char* part : {"-wal", "-shm", ""}) fs::rename(incoming + part, file().string() + part);
        break;
      }
      case 2:  // deleted: the program makes it anew
        fs::remove(file());
        break;
      case 3:  // deleted with its log and index
        for (const char* part : {"", "-wal", "-shm"}) fs::remove(file().string() + part);
        break;
      case 4: {  // an older file, without the second migration
        fs::copy_file(template_, staged);
        {
          RawDb db(staged);
          EXPECT_EQ(db.exec("DROP TABLE todos; DELETE FROM _schema_migrations WHERE version = 2"), "");
          fill(db);
        }
        fs::rename(staged, file());
        break;
      }
    }
    return rows;
  }

  TempXdg xdg_;
  FacilityTestHost host_;
  std::unique_ptr<platform::SqlFacility> sql_;
  fs::path template_;
};

// The rows of notes at the path, read as a second program would; none when there is no file.
std::map<std::string, std::string> rows_at(const fs::path& file) {
  std::map<std::string, std::string> out;
  if (!fs::exists(file)) return out;
  RawDb db(file);
  for (auto& row : db.rows("SELECT id, origin FROM notes")) out[row[0].value_or("")] = row[1].value_or("");
  return out;
}

bool read_as_another_program(const fs::path& file) {
  std::string path = file.string();
  char sql[] = "SELECT count(*) FROM notes";
  char shell[] = "sqlite3";
  char* argv[] = {shell, path.data(), sql, nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, shell, &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  return rc == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SqlReplacementStress, NoAcknowledgedSaveIsLostAndNoFileGetsAnotherFilesRows) {
  Stress s;
  const int total = rounds();
  std::atomic<int> generation{-1};  // -1: the first file, made by the program
  std::atomic<bool> paused{false}, done{false};
  std::atomic<int> in_flight{0};
  std::mutex sent_mutex;
  std::map<std::string, Sent> sent;
  std::map<std::string, int> refusals;  // error text -> count
  int acknowledged_total = 0, refused_total = 0;
  std::atomic<int> second_reads{0};

  // The page: saves one after another, and a reload (a load and a select) now and then.
  std::thread page([&] {
    for (int k = 0; !done; ++k) {
      if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --k;
        continue;
      }
      ++in_flight;
      const int gen = generation;
      const std::string id = "save " + std::to_string(k);
      {
        std::lock_guard lock(sent_mutex);
        sent[id] = Sent{gen};
      }
      Answer a = call(*s.sql_, "execute",
                      {{"db", kUrl}, {"query", "INSERT INTO notes VALUES ($1, $2)"}, {"values", Json::array({id, "the page"})}});
      {
        std::lock_guard lock(sent_mutex);
        sent[id].acknowledged = a.ok;
        sent[id].answered = true;
        if (!a.ok) ++refusals[a.payload];
      }
      if (k % 7 == 0) {
        call(*s.sql_, "load", {{"db", kUrl}});
        call(*s.sql_, "select", {{"db", kUrl}, {"query", "SELECT count(*) AS n FROM notes"}, {"values", Json::array()}, {"keptTag", ""}});
      }
      --in_flight;
    }
  });
  // A second program: the sqlite3 shell opens the path, reads and closes, which writes back any
  // log it found there.
  std::thread reader([&] {
    while (!done) {
      if (fs::exists(s.file()) && read_as_another_program(s.file())) ++second_reads;
    }
  });

  std::mt19937 random(20261217);
  for (int round = 0; round < total; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(round % 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 15));
    std::set<std::string> own = s.replace(round);
    generation = round;
    // Saves sent from now on belong to this file: wait for a few, then look at it quietly.
    auto enough = [&] {
      std::lock_guard lock(sent_mutex);
      int n = 0;
      for (auto& [id, one] : sent) n += one.generation == round && one.answered;
      return n >= 3;
    };
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!enough()) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "saves stopped being answered";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    paused = true;
    while (in_flight) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto rows = rows_at(s.file());
    std::lock_guard lock(sent_mutex);
    for (const auto& id : own) EXPECT_EQ(rows.count(id), 1u) << "the file's own row " << id << " is gone";
    for (const auto& [id, origin] : rows) {
      bool ours = own.count(id) || (origin == "the page" && sent.count(id));
      EXPECT_TRUE(ours) << "row " << id << " (" << origin << ") does not belong in this file";
    }
    for (auto& [id, one] : sent) {
      if (one.generation != round) continue;
      EXPECT_TRUE(one.acknowledged) << id << " was sent after the replacement and refused";
      if (one.acknowledged) {
        EXPECT_EQ(rows.count(id), 1u) << id << " was acknowledged and is not in the file";
      }
    }
    for (auto& [id, one] : sent) (one.acknowledged ? acknowledged_total : refused_total) += 1;
    EXPECT_EQ(RawDb(s.file()).scalar("PRAGMA integrity_check"), "ok");
    sent.clear();
    paused = false;
  }
  done = true;
  page.join();
  reader.join();
  std::printf("%d replacements, %d saves acknowledged, %d refused (sent while a replacement came), %d reads by a second program\n",
              total, acknowledged_total, refused_total, second_reads.load());
  for (const auto& [error, n] : refusals) {
    std::printf("  %d refused: %s\n", n, error.c_str());
    // Only a save that ran while its file was replaced is refused, and says so.
    EXPECT_EQ(error, platform::kReplacedWhileWriting);
  }
}

}  // namespace
