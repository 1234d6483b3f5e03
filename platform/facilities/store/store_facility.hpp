#pragma once
// The "store" facility: key-value files of JSON in the application's data
// directory, one store and resource id per file and run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/facility.hpp"

namespace platform {

class Store;

class StoreFacility final : public Facility {
 public:
  StoreFacility();
  ~StoreFacility() override;

  std::string_view name() const override { return "store"; }
  std::optional<std::string> init(FacilityHost& host) override;
  bool handle(const std::string& command, Invocation& call) override;
  // Writes every store opened in the run, an empty one included.
  void on_exit() override;

  struct Registry;

 private:
  void load(Invocation& call);
  void get_store(Invocation& call);
  // The commands on one open store, named by `rid`.
  bool on_store(const std::string& command, Invocation& call);
  void changed(const Store& store, const std::string& key, const Json& value, bool exists);

  FacilityHost* host_ = nullptr;  // the application's; outlives this facility
  std::shared_ptr<Registry> registry_;
};

}  // namespace platform
