#pragma once
// The "sql" facility: the page opens SQLite databases by connection string
// ("sqlite:FILE", relative to the configuration directory) and runs statements
// on them. Every database's work runs on its own worker thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/facilities/sql/migration.hpp"
#include "platform/facility.hpp"

namespace platform {

class SqlFacility final : public Facility {
 public:
  // `pending`: connection string -> migration list, taken by the first opening that connects.
  explicit SqlFacility(std::map<std::string, std::vector<Migration>> pending);
  ~SqlFacility() override;

  std::string_view name() const override { return "sql"; }
  std::optional<std::string> init(FacilityHost& host) override;
  bool handle(const std::string& command, Invocation& call) override;
  void on_exit() override;

  struct State;

 private:
  void load(Invocation& call);
  void run_statement(const std::string& command, Invocation& call);
  void close(Invocation& call);

  std::shared_ptr<State> state_;
  FacilityHost* host_ = nullptr;  // the application's; outlives this facility
};

}  // namespace platform
