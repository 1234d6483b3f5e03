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

struct SqlFacility::State : std::enable_shared_from_this<SqlFacility::State> {
  // Held while a file is opened and its migration list applied.
  std::mutex opening_mutex;
  std::map<std::string, std::vector<Migration>> pending;
  // The lists already taken, each with the file it was last applied to: another file that comes
  // to the address (a restore, a file made anew after a delete) is brought up to date as at start.
  struct Taken {
    std::vector<Migration> migrations;
    std::optional<FileIdentity> applied_to;
  };
  std::map<std::string, Taken> taken;

  std::mutex registry_mutex;
  std::map<std::string, std::shared_ptr<SqlPool>> registry;

  // The file an address names, or the error text.
  Result<std::filesystem::path> locate(const std::string& url, const std::optional<std::filesystem::path>& config_dir);
  // A connection to the file at the address now, with its migrations applied as at start.
  // `another_file`: a pool follows its path to a file that replaced the one it had.
  Result<std::unique_ptr<SqlConnection>> connect(const std::string& url,
                                                 const std::optional<std::filesystem::path>& config_dir,
                                                 bool another_file);
  // The address's pool, made with its first connection when it has none.
  Result<std::shared_ptr<SqlPool>> pool_for(const std::string& url, const std::optional<std::filesystem::path>& config_dir);
};

namespace {

std::string not_loaded(const std::string& db) { return "database " + db + " not loaded"; }

constexpr std::chrono::milliseconds kExitGrace{500};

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

Result<std::unique_ptr<SqlConnection>> SqlFacility::State::connect(
    const std::string& url, const std::optional<std::filesystem::path>& config_dir, bool another_file) {
  using R = Result<std::unique_ptr<SqlConnection>>;
  // One opening at a time: two first openings of a new file race on switching it to WAL, and
  // the loser's upgrade of its lock is refused at once as busy.
  std::lock_guard lock(opening_mutex);
  auto file = locate(url, config_dir);
  if (!file) return R::err(file.error());
  auto connected = SqlConnection::open(file.value());
  if (!connected) return R::err(connected.error());
  auto connection = std::move(connected).value();
  if (auto it = pending.find(url); it != pending.end()) {
    // Taken, also when applying fails: tried again at the next start.
    taken[url] = Taken{std::move(it->second), connection->file()};
    pending.erase(it);
    if (auto r = apply_migrations(*connection, taken[url].migrations); !r) return R::err(r.error());
  } else if (auto again = taken.find(url);
             again != taken.end() &&
             (another_file || connection->created() || again->second.applied_to != connection->file())) {
    // A file made here may have the number of one deleted before: its identity proves nothing.
    if (auto r = apply_migrations(*connection, again->second.migrations); !r) return R::err(r.error());
    again->second.applied_to = connection->file();
  }
  connection->empty_log();
  return R::ok(std::move(connection));
}

Result<std::shared_ptr<SqlPool>> SqlFacility::State::pool_for(const std::string& url,
                                                              const std::optional<std::filesystem::path>& config_dir) {
  using R = Result<std::shared_ptr<SqlPool>>;
  {
    std::lock_guard lock(registry_mutex);
    if (auto it = registry.find(url); it != registry.end()) return R::ok(it->second);
  }
  auto file = locate(url, config_dir);
  if (!file) return R::err(file.error());
  auto first = connect(url, config_dir, false);
  if (!first) return R::err(first.error());
  std::weak_ptr<State> self = weak_from_this();
  auto pool = std::make_shared<SqlPool>(file.value(), std::move(first).value(), [self, url, config_dir] {
    auto state = self.lock();
    if (!state) return Result<std::unique_ptr<SqlConnection>>::err(not_loaded(url));
    return state->connect(url, config_dir, true);
  });
  std::lock_guard lock(registry_mutex);
  // Two first openings at once: the one registered first is kept, the other's connection closes.
  return R::ok(registry.emplace(url, pool).first->second);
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
    auto pool = state->pool_for(url, config_dir);
    if (!pool) return respond.reject(pool.error());
    // A page that loads again has left no transaction of its own open: one still open would
    // hold the file's write lock for good.
    auto end_transaction = [](SqlConnection& conn) {
      if (!sqlite3_get_autocommit(conn.handle())) (void)conn.exec("ROLLBACK");
    };
    if (pool.value()->at_path()) {
      if (!pool.value()->post(end_transaction, [](const std::string&) {})) return respond.reject(not_loaded(url));
      return respond.resolve(Json(url));
    }
    // Another file at the path, or none: the load answers once it is opened (or why not).
    auto opened = std::make_shared<std::promise<std::optional<std::string>>>();
    auto done = opened->get_future();
    bool queued = pool.value()->post(
        [opened, end_transaction](SqlConnection& conn) {
          end_transaction(conn);
          opened->set_value(std::nullopt);
        },
        [opened](const std::string& error) { opened->set_value(error); });
    if (!queued) return respond.reject(not_loaded(url));
    if (auto error = done.get()) return respond.reject(*error);
    respond.resolve(Json(url));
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
  auto refuse = [respond = call.respond](const std::string& error) { respond.reject(error); };
  // Looked up and queued under the registry lock: a pool being closed still runs what it was given.
  std::lock_guard lock(state_->registry_mutex);
  auto it = state_->registry.find(db.value());
  if (it == state_->registry.end() || !it->second->post(std::move(work), std::move(refuse)))
    call.respond.reject(not_loaded(db.value()));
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
  // The window has closed: work already sent still runs, but a statement still running a
  // moment later is stopped rather than keeping an invisible process alive until it ends.
  for (auto& [url, pool] : pools) pool->stop_statements_after(kExitGrace);
  for (auto& [url, pool] : pools) pool->close();
}

}  // namespace platform
