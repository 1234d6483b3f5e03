#include "platform/facilities/sql/sql_facility.hpp"

#include <charconv>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/args.hpp"
#include "platform/facilities/sql/file_identity.hpp"
#include "platform/facilities/sql/migrator.hpp"
#include "platform/facilities/sql/sql_pool.hpp"
#include "platform/os_error.hpp"
#include "platform/paths.hpp"
#include "platform/runtime.hpp"

namespace platform {

struct SqlFacility::State {
  std::mutex pending_mutex;  // held while a file is opened and its migration list applied
  std::map<std::string, std::vector<Migration>> pending;
  // The lists already taken: a file made anew under the same address (the old one deleted)
  // gets its tables again.
  std::map<std::string, std::vector<Migration>> taken;

  std::mutex registry_mutex;
  std::map<std::string, std::shared_ptr<SqlPool>> registry;

  // The file an address names, or the error text.
  Result<std::filesystem::path> locate(const std::string& url, const std::optional<std::filesystem::path>& config_dir);
  // Closes the open pool of `url` when `found` is not the file it opened: it must not hand its
  // answers on, and its log must be written back and gone before a connection to the new file
  // opens, since both would take the log and its index by the same path. Statements sent while
  // it closes are refused as not loaded.
  void retire_other_file(const std::string& url, const std::optional<FileIdentity>& found);
  // The whole opening; answers the pool it replaced (or none), still to be closed.
  Result<std::shared_ptr<SqlPool>> open(const std::string& url, const std::optional<std::filesystem::path>& config_dir);
};

namespace {

std::string not_loaded(const std::string& db) { return "database " + db + " not loaded"; }

std::uint64_t parse_tag(const std::string& text) {
  std::uint64_t tag = 0;
  std::from_chars(text.data(), text.data() + text.size(), tag);
  return tag;
}

// {"tag":"N","rows":[...]}, or {"tag":"N"} while the page's tag still names the rows.
void answer_tagged(const Responder& respond, const SelectAnswer& answer) {
  std::string head = "{\"tag\":\"" + (answer.tag ? std::to_string(answer.tag) : std::string()) + "\"";
  if (answer.unchanged) return respond.resolve_json(head + "}");
  respond.resolve_framed(head + ",\"rows\":", answer.text, "}");
}

}  // namespace

Result<std::filesystem::path> SqlFacility::State::locate(const std::string& url,
                                                         const std::optional<std::filesystem::path>& config_dir) {
  using R = Result<std::filesystem::path>;
  auto colon = url.find(':');
  if (colon == std::string::npos || url.substr(0, colon) != "sqlite") return R::err("invalid connection url: " + url);
  const std::string name = url.substr(colon + 1);
  if (auto outside = name_outside_folder(name)) return R::err("invalid database name: " + *outside);
  if (!config_dir) return R::err("unable to determine the application configuration directory");
  std::error_code ec;
  std::filesystem::create_directories(*config_dir, ec);
  if (ec) return R::err("failed to create the configuration directory " + config_dir->string() + ": " + os_error(ec));
  return R::ok(*config_dir / name);
}

void SqlFacility::State::retire_other_file(const std::string& url, const std::optional<FileIdentity>& found) {
  std::shared_ptr<SqlPool> old;
  {
    std::lock_guard lock(registry_mutex);
    auto it = registry.find(url);
    if (it == registry.end() || (found && it->second->file() == found)) return;
    old = std::move(it->second);
    registry.erase(it);
  }
  old->retire();
}

Result<std::shared_ptr<SqlPool>> SqlFacility::State::open(const std::string& url,
                                                          const std::optional<std::filesystem::path>& config_dir) {
  using R = Result<std::shared_ptr<SqlPool>>;
  std::unique_ptr<SqlConnection> connection;
  std::optional<FileIdentity> identity;
  {
    // One opening at a time: two first openings of a new file race on switching it to WAL, and
    // the loser's upgrade of its lock is refused at once as busy.
    std::lock_guard lock(pending_mutex);
    auto file = locate(url, config_dir);
    if (!file) return R::err(file.error());
    auto found = file_identity(file.value());
    retire_other_file(url, found);
    auto connected = SqlConnection::open(file.value());
    if (!connected) return R::err(connected.error());
    connection = std::move(connected).value();
    identity = file_identity(file.value());
    if (auto it = pending.find(url); it != pending.end()) {
      std::vector<Migration>& migrations = taken[url] = std::move(it->second);
      pending.erase(it);  // taken, also when applying fails: tried again at the next start
      if (auto r = apply_migrations(*connection, migrations); !r) return R::err(r.error());
    } else if (auto again = taken.find(url); again != taken.end() && !found) {
      if (auto r = apply_migrations(*connection, again->second); !r) return R::err(r.error());
    }
  }
  auto since = connection->mark();
  auto pool = std::make_shared<SqlPool>(std::move(connection), identity);
  std::shared_ptr<SqlPool> old;
  {
    std::lock_guard lock(registry_mutex);
    auto& slot = registry[url];
    // The pool being replaced knows answers that the new one would otherwise read and send
    // again: once the work already sent to it has run, it hands over those that still hold,
    // and the new pool takes them before any statement of its own (so these also wait for
    // the statements sent before the reopening). Only a pool on the same file is still here.
    if (slot && since && slot->file() == identity) {
      auto handed = std::make_shared<std::promise<AnswerCache>>();
      std::shared_future<AnswerCache> answers = handed->get_future().share();
      if (!slot->post([handed](SqlConnection& conn) { handed->set_value(conn.answers_that_hold()); }))
        handed->set_value(AnswerCache{});
      pool->post([answers, since = *since](SqlConnection& taker) { taker.take_over_answers(answers.get(), since); });
    }
    old = std::move(slot);
    slot = std::move(pool);
  }
  return R::ok(std::move(old));
}

SqlFacility::SqlFacility(std::map<std::string, std::vector<Migration>> pending) : state_(std::make_shared<State>()) {
  state_->pending = std::move(pending);
}

SqlFacility::~SqlFacility() = default;

std::optional<std::string> SqlFacility::init(FacilityHost& host) {
  host_ = &host;
  return std::nullopt;
}

bool SqlFacility::handle(const std::string& command, Invocation& call) {
  if (command == "load") {
    load(call);
  } else if (command == "execute" || command == "select") {
    run_statement(command, call);
  } else if (command == "close") {
    close(call);
  } else {
    return false;
  }
  return true;
}

void SqlFacility::load(Invocation& call) {
  auto db = CommandArgs("load", call).text("db");
  if (!db) return call.respond.reject(db.error());
  auto config_dir = host_->app_config_dir();
  host_->runtime().spawn([state = state_, url = db.value(), config_dir, respond = call.respond] {
    auto r = state->open(url, config_dir);
    if (!r) return respond.reject(r.error());
    respond.resolve(Json(url));
    // The replaced pool closes once the work already sent to it has ended.
    if (auto old = std::move(r).value()) old->close();
  });
}

void SqlFacility::run_statement(const std::string& command, Invocation& call) {
  CommandArgs args(command, call);
  auto db = args.text("db");
  if (!db) return call.respond.reject(db.error());
  auto query = args.text("query");
  if (!query) return call.respond.reject(query.error());
  auto values = args.list("values");
  if (!values) return call.respond.reject(values.error());

  // "keptTag" (the page's reload): the answer comes as {"tag","rows"}, or as {"tag"} alone
  // while the tag the page holds still names the current rows. Without it, the plain rows.
  auto kept_tag = args.optional_text("keptTag");
  if (!kept_tag) return call.respond.reject(kept_tag.error());
  bool is_select = command == "select";
  auto work = [is_select, query = std::move(query).value(), values = std::move(values).value(),
               tagged = kept_tag.value(), respond = call.respond](SqlConnection& conn) {
    // Rows read afresh reach the page in parts while the rest is read, where it takes them.
    PartSink parts;
    if (is_select && respond.takes_parts())
      parts = [&respond](std::string_view elements, std::size_t end) { respond.part(elements, end); };
    if (is_select && tagged) {
      auto rows = conn.select_since(query, values, parse_tag(*tagged), parts);
      if (!rows) return respond.reject(rows.error());
      answer_tagged(respond, rows.value());
    } else if (is_select) {
      auto rows = conn.select_since(query, values, 0, parts);
      if (!rows) return respond.reject(rows.error());
      respond.resolve_json(std::move(rows).value().text);
    } else {
      auto out = conn.execute(query, values);
      if (!out) return respond.reject(out.error());
      respond.resolve(Json::array({out.value().rows_affected, out.value().last_insert_id}));
    }
  };
  // Looked up and queued under the registry lock: a pool being replaced still runs what it was given.
  std::lock_guard lock(state_->registry_mutex);
  auto it = state_->registry.find(db.value());
  if (it == state_->registry.end() || !it->second->post(std::move(work))) call.respond.reject(not_loaded(db.value()));
}

void SqlFacility::close(Invocation& call) {
  auto db = CommandArgs("close", call).optional_text("db");
  if (!db) return call.respond.reject(db.error());
  std::vector<std::shared_ptr<SqlPool>> closing;
  {
    std::lock_guard lock(state_->registry_mutex);
    if (db.value()) {
      auto it = state_->registry.find(*db.value());
      if (it == state_->registry.end()) return call.respond.reject(not_loaded(*db.value()));
      closing.push_back(std::move(it->second));
      state_->registry.erase(it);
    } else {
      for (auto& [url, pool] : state_->registry) closing.push_back(std::move(pool));
      state_->registry.clear();
    }
  }
  // Closing waits for the pools' queued work: never on the main thread.
  host_->runtime().spawn([closing = std::move(closing), respond = call.respond]() mutable {
    for (auto& pool : closing) pool->close();
    closing.clear();
    respond.resolve(Json(true));
  });
}

void SqlFacility::on_exit() {
  std::map<std::string, std::shared_ptr<SqlPool>> pools;
  {
    std::lock_guard lock(state_->registry_mutex);
    pools.swap(state_->registry);
  }
  for (auto& [url, pool] : pools) pool->close();
}

}  // namespace platform
