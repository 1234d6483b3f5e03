#pragma once
// The names under which the platform shows itself to the page; the
// application chooses them.
#include <string>

namespace platform {

struct PageNames {
  std::string scheme;           // our pages are served from "<scheme>://localhost"
  std::string api_global;       // the page API object's property on window
  std::string message_handler;  // the script message handler the API object posts to
  std::string origin() const { return scheme + "://localhost"; }
  // Where the web process puts the bridge's taker of large answers, before page scripts run.
  std::string answer_taker() const { return api_global + "answers"; }
};

}  // namespace platform
