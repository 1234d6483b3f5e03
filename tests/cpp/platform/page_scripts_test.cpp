// Runs the facilities' page scripts in a real DOM (jsdom under Node, from the web
// project's dependencies) and checks which commands they send.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/facilities/dialog/dialog_facility.hpp"
#include "platform/facilities/notification/notification_facility.hpp"
#include "platform/facilities/shell/shell_facility.hpp"
#include "platform/ipc_bridge_script.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// This file sits in tests/cpp/platform, so four steps up reach the folder that holds both tests
// and web.
const fs::path kRepo = fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

// Loads the page scripts in registration order into one page, then runs the scenarios.
const char* kDriver = R"JS(
const fs = require("fs");
const { JSDOM, VirtualConsole } = require(process.argv[2]);
const scripts = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const dom = new JSDOM(`<!doctype html><body>
  <a id="web" href="https://ollama.com/download" target="_blank"><span id="inside">Get it</span></a>
  <a id="mail" href="mailto:me@example.org" target="_blank">mail</a>
  <a id="tel" href="tel:0123" target="_blank">call</a>
  <a id="same" href="https://example.org/">same window</a>
  <a id="js" href="javascript:void(0)" target="_blank">js</a>
  <a id="local" href="/notes" target="_blank">local</a>
  <a id="empty" href="" target="_blank">empty</a>
  <div id="plain">text</div>
</body>`, { url: "quorvane://localhost/index.html", runScripts: "outside-only", virtualConsole: new VirtualConsole() });
const w = dom.window;
// The parser never nests links, so the nearest-link case is built by hand.
const outer = w.document.createElement("a");
outer.href = "https://example.org/outer";
outer.target = "_blank";
const inner = w.document.createElement("a");
inner.id = "inner";
inner.href = "#x";
inner.textContent = "inner";
outer.appendChild(inner);
w.document.body.appendChild(outer);
const calls = [];
w.__QUORVANE__ = {
  invoke(cmd, args) {
    calls.push([cmd, args]);
    return Promise.resolve(cmd === "plugin:notification|is_permission_granted" ? true : null);
  },
};
for (const s of scripts) w.eval(s);
const startCalls = calls.splice(0);
const readyAtStart = w.document.readyState;
setTimeout(() => {
const clicks = {};
for (const id of ["inside", "mail", "tel", "same", "js", "local", "empty", "inner", "plain"]) {
  const ev = new w.MouseEvent("click", { bubbles: true, cancelable: true });
  w.document.getElementById(id).dispatchEvent(ev);
  clicks[id] = { prevented: ev.defaultPrevented, calls: calls.splice(0) };
}
  w.alert("Saved");
  const confirmed = w.confirm("Sure?");
  const dialogs = calls.splice(0);
  new w.Notification("Focus", { body: "Time is up" });
  const notes = calls.splice(0);
  console.log(JSON.stringify({ startCalls, clicks, dialogs, confirmIsPromise: confirmed instanceof w.Promise || typeof confirmed.then === "function",
    notes, permission: w.Notification.permission, readyAtStart }));
}, 20);
)JS";

// Runs the command through the shell and collects its whole output until end of file. It gives an
// empty string if the command cannot start, and the exit status is ignored.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace

TEST(PageScripts, SendTheRightCommandsInARealDom) {
  const fs::path jsdom = kRepo / "web" / "node_modules" / "jsdom";
  // The test is skipped, not failed, when jsdom is missing from the web folder's node_modules or
  // node is not on the PATH.
  if (!fs::exists(jsdom) || run("command -v node").empty()) GTEST_SKIP() << "node or jsdom not installed";

  const fs::path dir = fs::temp_directory_path() / ("page-scripts-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The second name is the window object the driver installs its fake invoke on.
  const platform::PageNames names{"quorvane", "__QUORVANE__", "quorvane"};
  Json scripts = Json::array();
  // The order (notification, dialog, shell) is the order in which the driver evaluates them. Each
  // body is wrapped by facility_page_script before it goes in.
  for (const std::string& body : {platform::NotificationFacility().page_script(),
                                  platform::DialogFacility("main").page_script(), platform::ShellFacility().page_script()})
    scripts.push_back(platform::facility_page_script(body, names));
  std::ofstream(dir / "scripts.json") << scripts.dump();
  std::ofstream(dir / "driver.js") << kDriver;
  // The paths are single-quoted for the shell. Stderr is merged in, so a node error shows up in
  // the parse failure message.
  const std::string out = run("node '" + (dir / "driver.js").string() + "' '" + jsdom.string() + "' '" +
                              (dir / "scripts.json").string() + "' 2>&1");
  // The folder is removed before any assertion, so a failed parse still cleans up.
  fs::remove_all(dir);
  Json r;
  // Node must print exactly one JSON line, so any stray output makes the parse fail and is
  // printed.
  ASSERT_NO_THROW(r = Json::parse(out)) << out;

  // The notification shim asks once per page load.
  EXPECT_EQ(r["startCalls"], Json::parse(R"([["plugin:notification|is_permission_granted",{}]])"));

  // A handled link click must be prevented and send exactly one shell open carrying the link's
  // href.
  auto opened = [&](const char* id, const char* address) {
    EXPECT_TRUE(r["clicks"][id]["prevented"].get<bool>()) << id;
    EXPECT_EQ(r["clicks"][id]["calls"], Json::array({Json::array({"plugin:shell|open", {{"path", address}}})})) << id;
  };
  // The click lands on a span, so the script has to look up to the nearest enclosing link.
  opened("inside", "https://ollama.com/download");  // from a child of the link
  opened("mail", "mailto:me@example.org");
  opened("tel", "tel:0123");
  // These must pass through untouched: a link without target _blank, a javascript link, a relative
  // or empty href, and a div. The "inner" case is a nested link whose nearest link lacks a target,
  // even though the outer one has _blank.
  for (const char* id : {"same", "js", "local", "empty", "inner", "plain"}) {
    EXPECT_FALSE(r["clicks"][id]["prevented"].get<bool>()) << id;
    EXPECT_TRUE(r["clicks"][id]["calls"].empty()) << id;
  }

  // alert and confirm become message and confirm commands carrying only the message. confirm gives
  // back something promise-like instead of a boolean.
  EXPECT_EQ(r["dialogs"], Json::parse(R"([["plugin:dialog|message",{"message":"Saved"}],
                                          ["plugin:dialog|confirm",{"message":"Sure?"}]])"));
  EXPECT_TRUE(r["confirmIsPromise"].get<bool>());
  // A Notification sends notify with an empty icon when none was given.
  EXPECT_EQ(r["notes"], Json::parse(R"([["plugin:notification|notify",
                                        {"options":{"title":"Focus","body":"Time is up","icon":""}}]])"));
  // The driver's fake invoke answers true to the start-up permission query, and the page then
  // reports granted.
  EXPECT_EQ(r["permission"], "granted");
}
