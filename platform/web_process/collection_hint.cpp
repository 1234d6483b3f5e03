#include "platform/web_process/collection_hint.hpp"

#include <JavaScriptCore/JSBase.h>
#include <JavaScriptCore/JSContextRef.h>

namespace web_process {
namespace {

// The document's own context, held while it is the one on show.
JSGlobalContextRef document_context = nullptr;

void collect_soon(gpointer) {
  // The engine takes this as word that an object graph was abandoned: its next full
  // collection comes sooner, at the pace it keeps for collections when the page is idle.
  // A view's element tree is mostly memory outside the script heap, which the engine does
  // not count, so without the word the trees of views left behind wait for the page to
  // allocate enough script objects to call for a collection.
  if (document_context) JSGarbageCollect(document_context);
}

}  // namespace

void offer_collection_hint(WebKitFrame* frame, WebKitScriptWorld* world, JSCContext* context,
                           const std::string& property) {
  withdraw_collection_hint();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS  // the script-engine context of the document, which the hint needs
  JSGlobalContextRef own = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!own) return;
  document_context = JSGlobalContextRetain(own);
  JSCValue* fn = jsc_value_new_function(context, nullptr, G_CALLBACK(collect_soon), nullptr, nullptr, G_TYPE_NONE, 0);
  JSCValue* window = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(window, property.c_str(), JSC_VALUE_PROPERTY_CONFIGURABLE, fn);
  g_object_unref(window);
  g_object_unref(fn);
}

void withdraw_collection_hint() {
  if (document_context) JSGlobalContextRelease(document_context);
  document_context = nullptr;
}

}  // namespace web_process
