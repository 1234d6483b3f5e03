/*
 * Answers the store facility's commands. load and get_store map a name to a file in the data
 * directory and to a resource id; the other commands act on an open store found by that id. A
 * Registry, shared with background tasks, indexes each open Store by its normalized path and by
 * its rid under one mutex. Memory commands are answered on the calling thread, then schedule a
 * delayed save and emit a change event. reload and save run on the runtime, and on_exit writes
 * every store.
 */
#include "platform/facilities/store/store_facility.hpp"

#include "platform/args.hpp"
#include "platform/atomic_file.hpp"
#include "platform/facilities/store/store.hpp"
#include "platform/facilities/store/store_file.hpp"
#include "platform/paths.hpp"

namespace platform {

struct StoreFacility::Registry {
  std::mutex mutex;
  std::map<std::filesystem::path, std::shared_ptr<Store>> by_file;
  std::map<std::uint32_t, std::shared_ptr<Store>> by_rid;
  std::uint32_t next_rid = 1;

  std::shared_ptr<Store> find(std::uint32_t rid) {
    std::lock_guard lock(mutex);
    auto it = by_rid.find(rid);
    // The shared_ptr is copied under the lock, so the caller can use the store after unlocking.
    return it == by_rid.end() ? nullptr : it->second;
  }
};

namespace {

// A name is taken in the data directory and stays inside it; both spellings of one file are one store.
Result<std::filesystem::path> resolve(const std::string& name, const std::optional<std::filesystem::path>& data_dir) {
  if (auto outside = name_outside_folder(name)) return Result<std::filesystem::path>::err(*outside);
  if (!data_dir) return Result<std::filesystem::path>::err("unable to determine the application data directory");
  // lexically_normal makes "./b.json" and "b.json" one key in by_file, so both open the same
  // store.
  return Result<std::filesystem::path>::ok((*data_dir / name).lexically_normal());
}

bool regular_file_at(const std::filesystem::path& file) {
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined counts as not regular and does
  // not throw.
  return std::filesystem::is_regular_file(file, ec);
}

std::string invalid_rid(std::uint32_t rid) { return "resource id " + std::to_string(rid) + " is invalid"; }

}  // namespace

StoreFacility::StoreFacility() : registry_(std::make_shared<Registry>()) {}
StoreFacility::~StoreFacility() = default;

std::optional<std::string> StoreFacility::init(FacilityHost& host) {
  host_ = &host;
  // Copies left by a write that a kill interrupted.
  if (auto dir = host.app_data_dir()) remove_stale_temporary_copies(*dir);
  return std::nullopt;
}

bool StoreFacility::handle(const std::string& command, Invocation& call) {
  if (command == "load") {
    load(call);
    return true;
  }
  if (command == "get_store") {
    get_store(call);
    return true;
  }
  // A false answer from on_store makes the host answer "not found".
  return on_store(command, call);
}

void StoreFacility::load(Invocation& call) {
  auto name = CommandArgs("load", call).text("path");
  if (!name) return call.respond.reject(name.error());
  auto file = resolve(name.value(), host_->app_data_dir());
  if (!file) return call.respond.reject(file.error());
  Runtime* runtime = &host_->runtime();
  // The task captures its own copies of the registry pointer, the runtime, the path and the
  // responder, so it does not depend on `call`.
  runtime->spawn([registry = registry_, runtime, file = file.value(), respond = call.respond] {
    // The whole open, file read included, runs under the registry lock, so two loads of one file
    // cannot both create a store. Rid lookups from other commands wait meanwhile.
    std::lock_guard lock(registry->mutex);
    if (auto it = registry->by_file.find(file); it != registry->by_file.end())
      return respond.resolve(Json(it->second->rid()));
    // A missing, unreadable or malformed file opens as an empty store.
    auto entries = read_store_file(file);
    // Ids come from next_rid++: the first store opened in a run is 1, the next one 2.
    auto store = std::make_shared<Store>(file, registry->next_rid++, entries ? entries.value() : Json::object(),
                                         runtime->make_timer());
    // Only a regular file that failed to read is marked. A missing file is just created by the
    // first save; a malformed one is moved aside first.
    store->mark_unreadable(!entries && regular_file_at(file));
    registry->by_file[file] = store;
    registry->by_rid[store->rid()] = store;
    respond.resolve(Json(store->rid()));
  });
}

void StoreFacility::get_store(Invocation& call) {
  auto name = CommandArgs("get_store", call).text("path");
  if (!name) return call.respond.reject(name.error());
  auto file = resolve(name.value(), host_->app_data_dir());
  if (!file) return call.respond.reject(file.error());
  std::lock_guard lock(registry_->mutex);
  auto it = registry_->by_file.find(file.value());
  // Answers null for a file not yet loaded, without reading it.
  call.respond.resolve(it == registry_->by_file.end() ? Json(nullptr) : Json(it->second->rid()));
}

bool StoreFacility::on_store(const std::string& command, Invocation& call) {
  static const char* const kCommands[] = {"set",    "get",  "has",     "delete", "clear",  "reset",
                                          "keys",   "values", "entries", "length", "reload", "save"};
  bool known = false;
  for (const char* c : kCommands) known = known || command == c;
  if (!known) return false;

  CommandArgs args(command, call);
  auto rid = args.resource_id("rid");
  if (!rid) {
    call.respond.reject(rid.error());
    // The call is answered, so true is returned to keep the host from answering "not found" as
    // well.
    return true;
  }
  std::shared_ptr<Store> store = registry_->find(rid.value());
  if (!store) {
    call.respond.reject(invalid_rid(rid.value()));
    return true;
  }
  // A reference into `call`, used only before this function returns; the spawned task below takes
  // its own copy.
  const Responder& respond = call.respond;

  // Memory only: answered here at once.
  if (command == "set" || command == "get" || command == "has" || command == "delete") {
    auto key = args.text("key");
    if (!key) {
      respond.reject(key.error());
      return true;
    }
    if (command == "set") {
      auto value = args.value("value");
      if (!value) {
        respond.reject(value.error());
        return true;
      }
      store->set(key.value(), value.value());
      // Memory is changed before the save is scheduled and the event sent, so a listener reading
      // the store sees the new value.
      store->schedule_save();
      changed(*store, key.value(), value.value(), true);
      respond.resolve(Json(nullptr));
    } else if (command == "get") {
      auto found = store->get(key.value());
      // The answer [value, found] tells a stored null from a missing key: with {"a": null}, "a"
      // gives [null, true] and "b" gives [null, false].
      respond.resolve(Json::array({found ? *found : Json(nullptr), found.has_value()}));
    } else if (command == "has") {
      respond.resolve(Json(store->get(key.value()).has_value()));
    } else {
      bool existed = store->remove(key.value());
      // Deleting a missing key schedules no save and sends no event.
      if (existed) {
        store->schedule_save();
        changed(*store, key.value(), nullptr, false);
      }
      respond.resolve(Json(existed));
    }
    return true;
  }
  if (command == "clear" || command == "reset") {
    // No defaults are kept, so a reset empties the store like a clear.
    auto removed = store->clear();
    // An empty store schedules no save. Each removed key gets its own event with exists false.
    if (!removed.empty()) store->schedule_save();
    for (const auto& key : removed) changed(*store, key, nullptr, false);
    respond.resolve(Json(nullptr));
    return true;
  }
  if (command == "keys" || command == "values" || command == "entries" || command == "length") {
    // Iterates over a copy, so the store's lock is not held here. "length" pushes nothing and
    // answers the size instead.
    Json entries = store->entries();
    Json out = Json::array();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (command == "keys") out.push_back(it.key());
      else if (command == "values") out.push_back(it.value());
      else if (command == "entries") out.push_back(Json::array({it.key(), it.value()}));
    }
    respond.resolve(command == "length" ? Json(entries.size()) : out);
    return true;
  }

  // File work goes to the runtime.
  bool reload = command == "reload";
  // Capturing the shared_ptr keeps the store alive while the file work runs.
  host_->runtime().spawn([store, reload, respond] {
    if (reload) {
      auto entries = read_store_file(store->file());
      // The mark follows the latest read: a file repaired on disk clears it, and a broken one sets
      // it so the next save moves it aside. A failed reload leaves memory unchanged.
      store->mark_unreadable(!entries && regular_file_at(store->file()));
      if (!entries) return respond.reject(entries.error());
      store->replace(std::move(entries).value());
      return respond.resolve(Json(nullptr));
    }
    // Writes at once; a delayed save already scheduled still runs later.
    auto saved = store->save();
    if (!saved) return respond.reject(saved.error());
    respond.resolve(Json(nullptr));
  });
  return true;
}

void StoreFacility::changed(const Store& store, const std::string& key, const Json& value, bool exists) {
  host_->emit("store://change", Json{{"path", store.file().string()},
                                     {"resourceId", store.rid()},
                                     {"key", key},
                                     {"value", value},
                                     {"exists", exists}});
}

void StoreFacility::on_exit() {
  std::vector<std::shared_ptr<Store>> stores;
  {
    std::lock_guard lock(registry_->mutex);
    // The stores are copied out under the lock and saved after it is released, so slow writes do
    // not hold the registry mutex.
    for (auto& [file, store] : registry_->by_file) stores.push_back(store);
  }
  for (auto& store : stores) {
    // Cancelling first keeps the delayed save from writing again after this final write.
    store->cancel_save();
    store->save_or_log();
  }
}

}  // namespace platform
