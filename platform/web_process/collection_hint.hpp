#pragma once
// Part of the web-process module: lets our pages tell the script engine that they have let
// go of a large part of themselves (a view left behind), so that it collects soon.
#include <webkit2/webkit-web-extension.h>

#include <string>

namespace web_process {

// Puts the hint function on the window of the frame's new document (`context`, in `world`).
void offer_collection_hint(WebKitFrame* frame, WebKitScriptWorld* world, JSCContext* context,
                           const std::string& property);
// The document the hint was offered to is gone.
void withdraw_collection_hint();

}  // namespace web_process
