/*
 * Keeps the page's event listeners per event name and delivers events to them. Delivery builds one
 * script that calls the page API's runCallback for each listener and runs it through the supplied
 * page evaluator. listen hands out increasing ids under the mutex. emit from any thread posts
 * delivery to the main thread, while page emits deliver at once and then run the native callbacks
 * registered with on_page_event.
 */
#include "platform/facilities/event/event_facility.hpp"

#include "platform/args.hpp"
#include "platform/main_thread.hpp"

namespace platform {

EventFacility::EventFacility(std::function<void(const std::string&)> run_in_pages, std::string api_global)
    : run_in_pages_(std::move(run_in_pages)), api_("window[" + Json(api_global).dump() + "]") {}

bool EventFacility::handle(const std::string& command, Invocation& call) {
  const Json& a = call.args;
  auto text = [&](const char* key) { return CommandArgs::optional_text(a, key).value_or(""); };
  if (command == "listen") {
    // Both an integer handler and a non-empty event name are required. Otherwise the call is
    // rejected and no id is used up.
    if (!a.is_object() || !a.contains("handler") || !a["handler"].is_number_integer() || text("event").empty()) {
      call.respond.reject("invalid args for command listen: expected event and handler");
      return true;
    }
    std::lock_guard lock(mutex_);
    std::int64_t id = next_id_++;
    listeners_[text("event")].push_back({id, a["handler"].get<std::int64_t>()});
    call.respond.resolve(Json(id));
    return true;
  }
  if (command == "unlisten") {
    // A missing or non-integer eventId becomes -1, which no listener has because ids start at 1.
    // Nothing is removed, and the call still resolves.
    std::int64_t id = a.is_object() && a.contains("eventId") && a["eventId"].is_number_integer()
                          ? a["eventId"].get<std::int64_t>()
                          : -1;
    std::lock_guard lock(mutex_);
    auto& list = listeners_[text("event")];
    std::erase_if(list, [&](const Listener& l) { return l.id == id; });
    call.respond.resolve(Json(nullptr));
    return true;
  }
  if (command == "emit" || command == "emit_to") {
    deliver(text("event"), a.is_object() && a.contains("payload") ? a["payload"] : Json(nullptr));
    call.respond.resolve(Json(nullptr));
    // Native callbacks run after the page listeners are scripted and the call is answered, outside
    // the mutex.
    if (auto it = native_listeners_.find(text("event")); it != native_listeners_.end())
      for (const auto& fn : it->second) fn();
    return true;
  }
  return false;
}

void EventFacility::emit(const std::string& event, const Json& payload) {
  // Event and payload are captured by value, since delivery happens later on the main thread.
  post_to_main([this, event, payload] { deliver(event, payload); });
}

void EventFacility::forget_listeners() {
  std::lock_guard lock(mutex_);
  listeners_.clear();
}

bool EventFacility::has_listeners(const std::string& event) {
  std::lock_guard lock(mutex_);
  auto it = listeners_.find(event);
  return it != listeners_.end() && !it->second.empty();
}

void EventFacility::on_page_event(const std::string& event, std::function<void()> fn) {
  native_listeners_[event].push_back(std::move(fn));
}

void EventFacility::deliver(const std::string& event, const Json& payload) {
  std::string script;
  {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    for (const auto& l : it->second) {
      Json message{{"event", event}, {"id", l.id}, {"payload", payload}};
      // Each call is guarded by the API object's existence, so a page without it skips the call
      // instead of throwing. One script covers every listener of the event.
      script += api_ + "&&" + api_ + ".runCallback(" + std::to_string(l.handler) + "," + message.dump() + ");";
    }
  }
  // The script runs after the lock is released, so evaluating it never holds mutex_. No listeners
  // means no script.
  if (!script.empty()) run_in_pages_(script);
}

}  // namespace platform
