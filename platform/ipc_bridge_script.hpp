#pragma once
#include <string>

#include "platform/page_names.hpp"

namespace platform {

// The page API object `window[names.api_global]`, added to our own pages at
// document start. The key lives only in this script's closure.
std::string ipc_bridge_script(const std::string& key, const std::string& window_label, const PageNames& names);

// A facility's page script runs with the page API object as `api`, and not at
// all on a page without it.
std::string facility_page_script(const std::string& body, const PageNames& names);

}  // namespace platform
