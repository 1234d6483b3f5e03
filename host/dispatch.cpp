/*
 * Routes the page's commands by name. Each runner takes its text arguments in order, calls the
 * matching command function, and answers through answer, which sends either compact JSON or the
 * error text. Every command except get_app_version runs as a task spawned on the platform runtime.
 * get_app_version is answered at once on the dispatching thread.
 */
#include "host/dispatch.hpp"

#include <array>
#include <string_view>

#include "config/app_config.hpp"
#include "host/commands/analysis.hpp"
#include "host/commands/export.hpp"
#include "host/commands/image.hpp"
#include "host/commands/ollama.hpp"
#include "platform/args.hpp"
#include "platform/guarded.hpp"
#include "platform/runtime.hpp"

namespace quorvane {
namespace {

using platform::Invocation;
using platform::Json;
using platform::Result;
using platform::answer_guarded;
using platform::take_text_arg;

// Answers a command's Result: its value as compact JSON, or its error text.
template <class T, class ToJson>
void answer(const Invocation& call, const Result<T>& result, ToJson to_json) {
  if (result) call.respond.resolve_json(to_json(result.value()));
  else call.respond.reject(result.error());
}

// Compact dump (indent -1), non-ASCII left as is, and invalid UTF-8 replaced instead of raising,
// so any command text can be turned into a JSON string.
std::string text_json(const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); }

// Takes the named text arguments in order; stops at the first failure.
template <size_t N>
bool take_args(const Invocation& call, const std::array<const char*, N>& keys, std::array<std::string, N>& out) {
  // A failed argument rejects the call here, so the runner only has to return; values already
  // moved into out are dropped with it.
  for (size_t i = 0; i < N; ++i) {
    auto arg = take_text_arg(call, keys[i]);
    if (!arg) {
      call.respond.reject(arg.error());
      return false;
    }
    out[i] = std::move(arg).value();
  }
  return true;
}

void run_query_ollama(const Invocation& call) {
  std::array<std::string, 3> a;
  // The key order fixes which argument lands in a[0], a[1] and a[2] for the call below.
  if (!take_args(call, std::array{"prompt", "endpoint", "model"}, a)) return;
  answer(call, query_ollama(a[0], a[1], a[2]), text_json);
}

void run_check_ollama(const Invocation& call) {
  std::array<std::string, 1> a;
  if (!take_args(call, std::array{"endpoint"}, a)) return;
  // The bool is answered as the bare JSON literal true or false.
  answer(call, check_ollama(a[0]), [](bool up) { return std::string(up ? "true" : "false"); });
}

void run_process_with_ai(const Invocation& call) {
  std::array<std::string, 3> a;
  if (!take_args(call, std::array{"text", "endpoint", "model"}, a)) return;
  answer(call, process_with_ai(a[0], a[1], a[2]), [](const AiResponse& r) { return to_json(r); });
}

void run_export_notes(const Invocation& call) {
  std::array<std::string, 2> a;
  if (!take_args(call, std::array{"format", "notesJson"}, a)) return;
  answer(call, export_notes(a[0], a[1]), [](const ExportResult& r) { return to_json(r); });
}

void run_read_image_base64(const Invocation& call) {
  std::array<std::string, 1> a;
  if (take_args(call, std::array{"path"}, a)) answer(call, read_image_base64(a[0]), text_json);
}

// call is moved into the task's lambda, so the caller's Invocation must not be used after this
// returns.
void in_background(Invocation& call, void (*command)(const Invocation&)) {
  // The task owns the call; nobody waits for it and it runs to its end.
  platform::Runtime::instance().spawn([call = std::move(call), command] { answer_guarded(call, command); });
}

}  // namespace

std::string get_app_version() { return APP_VERSION; }

bool dispatch_command(Invocation& call) {
  const std::string& name = call.name;
  // A picture may be large or a device: read off the main thread.
  if (name == "read_image_base64") return in_background(call, &run_read_image_base64), true;
  if (name == "get_app_version") {
    call.respond.resolve_json(text_json(get_app_version()));
    return true;
  }
  if (name == "query_ollama") return in_background(call, &run_query_ollama), true;
  if (name == "check_ollama") return in_background(call, &run_check_ollama), true;
  if (name == "process_with_ai") return in_background(call, &run_process_with_ai), true;
  if (name == "export_notes") return in_background(call, &run_export_notes), true;
  // Any other name is left for the platform to handle.
  return false;
}

}  // namespace quorvane
