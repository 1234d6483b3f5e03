// The on-disk layout of key-value files, byte for byte.
#include <gtest/gtest.h>

#include "platform/facilities/store/store_facility.hpp"
#include "platform/facilities/store/store_file.hpp"
#include "support/sql_store_test_host.hpp"

namespace {

using namespace sqlstore_test;

// The settings object as the page builds it, in its own key order.
Json page_settings() {
  // The keys come in the page's order, not sorted, so the exact-file test below also checks that
  // saving reorders them.
  return Json::parse(R"({"hotkey":"Ctrl+Shift+C","ollamaEndpoint":"http://127.0.0.1:11434","ollamaModel":"llama3.2",
    "theme":"dark","autoTag":true,"autoSummarize":true,"focusDuration":25,"shortBreakDuration":5,
    "longBreakDuration":15,"longBreakInterval":4,"language":"en"})");
}

// This is the exact bytes the save must write. The entries sit under "settings" with a two-space
// indent per level, and keys are sorted by byte. There is a colon and a space after each key, and
// no newline after the last brace.
const char* const kSettingsFile =
    "{\n"
    "  \"settings\": {\n"
    "    \"autoSummarize\": true,\n"
    "    \"autoTag\": true,\n"
    "    \"focusDuration\": 25,\n"
    "    \"hotkey\": \"Ctrl+Shift+C\",\n"
    "    \"language\": \"en\",\n"
    "    \"longBreakDuration\": 15,\n"
    "    \"longBreakInterval\": 4,\n"
    "    \"ollamaEndpoint\": \"http://127.0.0.1:11434\",\n"
    "    \"ollamaModel\": \"llama3.2\",\n"
    "    \"shortBreakDuration\": 5,\n"
    "    \"theme\": \"dark\"\n"
    "  }\n"
    "}";

TEST(StoreLayout, TextsOfEntries) {
  struct Case {
    const char* entries;
    const char* text;
  };
  // Each case pairs the entries given to store_text with the text expected back. In the sorting
  // case, "B" is 0x42, "_" is 0x5F and "b" is 0x62, while "é" starts with byte 0xC3, so the order
  // comes out B, _, b, é.
  const Case cases[] = {
      {"{}", "{}"},
      {R"({"k":{}})", "{\n  \"k\": {}\n}"},
      {R"({"k":[]})", "{\n  \"k\": []\n}"},
      // Sorted by bytes: upper case, underscore, lower case, then non-ASCII.
      {R"({"k":{"\u00e9":1,"b":2,"_":3,"B":4}})",
       "{\n  \"k\": {\n    \"B\": 4,\n    \"_\": 3,\n    \"b\": 2,\n    \"\xc3\xa9\": 1\n  }\n}"},
      {R"({"k":[1,{"z":null,"a":1.5},"s"]})",
       "{\n  \"k\": [\n    1,\n    {\n      \"a\": 1.5,\n      \"z\": null\n    },\n    \"s\"\n  ]\n}"},
      {R"({"q":"say \"hi\"\n","n":-3})", "{\n  \"n\": -3,\n  \"q\": \"say \\\"hi\\\"\\n\"\n}"},
  };
  for (const auto& c : cases) {
    // The trace names the failing input, since one test runs every case.
    SCOPED_TRACE(c.entries);
    EXPECT_EQ(platform::store_text(Json::parse(c.entries)), c.text);
  }
}

// The facility is driven as the page drives it. "load" answers a resource id, "set" puts the
// settings under one key, and "save" answers null. The relative "settings.json" is then read from
// the app data folder inside the temporary XDG root.
TEST(StoreLayout, SavedSettingsFileIsExact) {
  // Locals are destroyed in reverse order, so the store and host go before TempXdg removes the
  // folder they wrote into.
  TempXdg xdg;
  FacilityTestHost host;
  platform::StoreFacility store;
  store.init(host);
  Answer rid = call(store, "load", {{"path", "settings.json"}});
  ASSERT_TRUE(rid.ok) << rid.payload;
  ASSERT_TRUE(call(store, "set", {{"rid", rid.json()}, {"key", "settings"}, {"value", page_settings()}}).ok);
  Answer saved = call(store, "save", {{"rid", rid.json()}});
  ASSERT_TRUE(saved.ok) << saved.payload;
  EXPECT_EQ(saved.payload, "null");
  EXPECT_EQ(read_file(xdg.data_dir() / "settings.json"), kSettingsFile);
}

}  // namespace
