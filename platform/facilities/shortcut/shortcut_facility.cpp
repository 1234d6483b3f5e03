/*
 * Page commands to register and unregister global shortcuts are checked and parsed on the caller's
 * thread, then run as jobs on a listener thread that owns its own X connection. That thread loops:
 * it runs queued jobs, hands pending key events to dispatch, and then sleeps on the X socket and
 * an eventfd, which submit and stop write to wake it. The grabs map is read and written only by
 * jobs and dispatch, apart from jobs that run once the listener has ended. Once the thread has
 * ended, or when no display could be opened, each job runs at once with a null display and answers
 * without X. A process-wide X error handler records errors on the listener's connection, so a grab
 * the server refuses shows up after a sync.
 */
#include "platform/facilities/shortcut/shortcut_facility.hpp"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/args.hpp"
#include "platform/facilities/shortcut/accelerator.hpp"

namespace platform {

namespace {

// Only these four modifiers decide a match, so lock bits added by kIgnoredMasks drop out. For
// example, Ctrl+K pressed with Num Lock on has state ControlMask|Mod2Mask, which masks to
// ControlMask.
constexpr unsigned kModifierMask = ControlMask | ShiftMask | Mod1Mask | Mod4Mask;
// Caps Lock and Num Lock must not stop a shortcut, so each grab is made under each of them.
constexpr unsigned kIgnoredMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// X errors are reported through one process-wide handler: ours records the errors of
// the listener's own connection and hands every other one to the handler it replaced.
std::atomic<Display*> g_listener_display{nullptr};
// Cleared before each grab's requests and set by on_x_error during the XSync that follows, so a
// nonzero value afterwards means the server refused one of them.
std::atomic<int> g_last_error{0};
XErrorHandler g_previous_handler = nullptr;

// Errors on the listener's connection stop here, recorded in g_last_error; errors on any other
// connection go to the handler this one replaced.
int on_x_error(Display* display, XErrorEvent* event) {
  if (display == g_listener_display.load()) {
    g_last_error = event->error_code;
    return 0;
  }
  return g_previous_handler ? g_previous_handler(display, event) : 0;
}

// Both keys may be given, and "shortcut" comes first; array items that are not strings are
// skipped. Arguments that are not an object give an empty list, which handle rejects.
std::vector<std::string> shortcut_texts(const Json& args) {
  std::vector<std::string> out;
  if (!args.is_object()) return out;
  if (auto one = CommandArgs::optional_text(args, "shortcut")) out.push_back(*one);
  if (args.contains("shortcuts") && args["shortcuts"].is_array())
    for (const Json& s : args["shortcuts"])
      if (s.is_string()) out.push_back(s);
  return out;
}

}  // namespace

struct GlobalShortcutFacility::Listener {
  struct Grab {
    std::string text;  // as the page registered it
    KeyCode keycode = 0;
    unsigned modifiers = 0;
  };
  using Job = std::function<void(Display*)>;  // null display: there is no X connection

  // Set by init before the thread starts; dispatch emits through it.
  FacilityHost* host = nullptr;
  // Guards jobs and ended between submitting threads and the listener.
  std::mutex mutex;
  std::deque<Job> jobs;
  // Set only by finish, under the lock and in the same step that takes the last queued jobs, so
  // every job is either in that final batch or run at once by submit.
  bool ended = false;
  std::atomic<bool> stopping{false};
  // Each write adds to the eventfd counter; one read resets it, so several wakes cost one loop
  // turn.
  int wake_fd = -1;
  std::thread thread;
  std::map<std::string, Grab> grabs;  // by canonical text; listener thread only

  Listener() : wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  // stop joins the thread before the descriptor is closed, because the thread still polls and
  // reads it.
  ~Listener() {
    stop();
    if (wake_fd >= 0) close(wake_fd);
  }

  void start() { thread = std::thread([this] { run(); }); }

  // The flag is set before the wake so the woken loop sees it. A join only after joinable lets
  // on_exit and then the destructor both call this.
  void stop() {
    stopping = true;
    wake();
    if (thread.joinable()) thread.join();
  }

  void wake() {
    std::uint64_t one = 1;
    if (wake_fd >= 0) (void)!write(wake_fd, &one, sizeof one);
  }

  // Runs `job` on the listener thread, or at once without a display when it has ended.
  void submit(Job job) {
    {
      // ended is tested and the job pushed under one lock, so finish cannot swap the queue between
      // the two.
      std::lock_guard lock(mutex);
      if (!ended) {
        jobs.push_back(std::move(job));
        wake();
        return;
      }
    }
    // Runs on the caller's thread, outside the lock.
    job(nullptr);
  }

  // Jobs run outside the lock, so submitters never wait on them; jobs queued meanwhile run on the
  // next turn.
  void drain(Display* display) {
    std::deque<Job> now;
    {
      std::lock_guard lock(mutex);
      now.swap(jobs);
    }
    for (auto& job : now) job(display);
  }

  void finish() {
    std::deque<Job> rest;
    {
      std::lock_guard lock(mutex);
      ended = true;
      rest.swap(jobs);
    }
    for (auto& job : rest) job(nullptr);
  }

  void run() {
    Display* display = XOpenDisplay(nullptr);
    // With no display, finish marks the listener ended at once, so every later command runs with a
    // null display.
    if (!display) {
      finish();
      return;
    }
    // Set before any job runs, so errors from the first grab already reach g_last_error.
    g_listener_display = display;
    while (!stopping) {
      drain(display);
      // Checked before polling because Xlib may already hold events it read, for example during
      // the XSync in grab, and the socket would not show those as readable.
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress || event.type == KeyRelease) dispatch(event.xkey);
      }
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
      // No timeout: only X input or a wake ends the wait.
      poll(fds, 2, -1);
      if (fds[1].revents & POLLIN) {
        std::uint64_t count;
        (void)!read(wake_fd, &count, sizeof count);
      }
    }
    // Queued jobs are answered with a null display before the connection closes.
    finish();
    g_listener_display = nullptr;
    XCloseDisplay(display);
  }

  // Press and release both emit; every grab whose keycode and masked modifiers equal the event's
  // gets its own event.
  void dispatch(const XKeyEvent& key) {
    const unsigned mods = key.state & kModifierMask;
    for (const auto& [name, grab] : grabs) {
      if (grab.keycode == key.keycode && grab.modifiers == mods) {
        host->emit("global-shortcut",
                   Json{{"shortcut", grab.text}, {"state", key.type == KeyPress ? "Pressed" : "Released"}});
      }
    }
  }

  // Grabs on the root window; the error, if any, is the server's refusal.
  std::optional<std::string> grab(Display* display, const Accelerator& acc, const std::string& text) {
    // An unknown key name gives NoSymbol, and a keysym absent from the keyboard map gives keycode
    // 0; both end in the same error.
    KeySym sym = XStringToKeysym(acc.key.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) return "no key on this keyboard for shortcut " + text;
    unsigned mods = (acc.control ? ControlMask : 0) | (acc.shift ? ShiftMask : 0) | (acc.alt ? Mod1Mask : 0) |
                    (acc.super ? Mod4Mask : 0);
    Window root = DefaultRootWindow(display);
    g_last_error = 0;
    // All four lock variants are requested before one XSync, so any refusal reaches g_last_error
    // before the check below.
    for (unsigned extra : kIgnoredMasks) XGrabKey(display, code, mods | extra, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    if (g_last_error != 0) {
      // Some variants may have succeeded before one failed, so all four are released.
      for (unsigned extra : kIgnoredMasks) XUngrabKey(display, code, mods | extra, root);
      XSync(display, False);
      return "shortcut " + text + " is taken by another application";
    }
    // Keyed by canonical text for lookup, but the text as registered is what events report.
    grabs[acc.canonical()] = Grab{text, code, mods};
    return std::nullopt;
  }

  void ungrab(Display* display, const std::string& canonical) {
    auto it = grabs.find(canonical);
    // An unknown name is ignored, so unregistering a shortcut that is not registered still
    // resolves.
    if (it == grabs.end()) return;
    Window root = DefaultRootWindow(display);
    for (unsigned extra : kIgnoredMasks) XUngrabKey(display, it->second.keycode, it->second.modifiers | extra, root);
    XSync(display, False);
    grabs.erase(it);
  }
};

GlobalShortcutFacility::GlobalShortcutFacility() : listener_(std::make_unique<Listener>()) {}

GlobalShortcutFacility::~GlobalShortcutFacility() = default;

// The error handler is installed once per process, whatever the number of facilities, and before
// start, so the listener's first grab already reports through it.
std::optional<std::string> GlobalShortcutFacility::init(FacilityHost& host) {
  listener_->host = &host;
  static std::once_flag installed;
  std::call_once(installed, [] { g_previous_handler = XSetErrorHandler(on_x_error); });
  listener_->start();
  return std::nullopt;
}

// Joins the listener; commands after this run at once with a null display.
void GlobalShortcutFacility::on_exit() { listener_->stop(); }

// Returns false for commands that are not its own. Bad arguments are rejected here, before any job
// is queued, at the first text that fails to parse.
bool GlobalShortcutFacility::handle(const std::string& command, Invocation& call) {
  const bool registering = command == "register";
  if (!registering && command != "unregister" && command != "is_registered" && command != "unregister_all")
    return false;

  std::vector<Accelerator> keys;
  std::vector<std::string> texts = command == "unregister_all" ? std::vector<std::string>{} : shortcut_texts(call.args);
  if (command != "unregister_all" && texts.empty()) {
    call.respond.reject("invalid args for command " + command + ": expected shortcut or shortcuts");
    return true;
  }
  for (const std::string& t : texts) {
    auto parsed = parse_accelerator(t);
    if (!parsed) {
      call.respond.reject(parsed.error());
      return true;
    }
    keys.push_back(parsed.value());
  }

  Listener* l = listener_.get();
  Responder respond = call.respond;
  // The job gets the raw listener pointer and copies of the rest. It runs on the listener thread,
  // or right here once the listener has ended.
  l->submit([l, command, keys, texts, respond](Display* display) {
    if (command == "is_registered") {
      // Only the first shortcut is checked. The answer comes from the map alone, so it works
      // without a display.
      respond.resolve(Json(l->grabs.count(keys.front().canonical()) > 0));
      return;
    }
    if (!display) {
      if (command == "register")
        respond.reject("global shortcuts need an X11 display");
      else
        respond.resolve(Json(nullptr));
      return;
    }
    if (command == "unregister_all") {
      std::vector<std::string> all;
      // Names are gathered first because ungrab erases from the map being walked.
      for (const auto& [name, grab] : l->grabs) all.push_back(name);
      for (const auto& name : all) l->ungrab(display, name);
      respond.resolve(Json(nullptr));
      return;
    }
    if (command == "unregister") {
      for (const auto& k : keys) l->ungrab(display, k.canonical());
      respond.resolve(Json(nullptr));
      return;
    }
    std::vector<std::string> done;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::optional<std::string> error;
      // This also catches two spellings in one call: with ["Ctrl+K", "control+k"], the second is
      // refused as already registered, and the first is let go again.
      if (l->grabs.count(keys[i].canonical()))
        error = "shortcut " + texts[i] + " is already registered";
      else
        error = l->grab(display, keys[i], texts[i]);
      if (error) {
        // All or nothing: the shortcuts of this call grabbed so far are let go again.
        for (const auto& name : done) l->ungrab(display, name);
        respond.reject(*error);
        return;
      }
      done.push_back(keys[i].canonical());
    }
    respond.resolve(Json(nullptr));
  });
  return true;
}

}  // namespace platform
