// The web view's own context menu keeps its editing entries only, separators between them tidy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/page_menu.hpp"

using platform::MenuEntry;

namespace {

// One letter an entry: e editing, s separator, o anything else (navigation, open, media).
std::vector<MenuEntry> entries(const std::string& letters) {
  std::vector<MenuEntry> out;
  for (char c : letters) out.push_back(c == 'e' ? MenuEntry::kEditing : c == 's' ? MenuEntry::kSeparator : MenuEntry::kOther);
  return out;
}

std::string kept(const std::string& letters) {
  auto flags = platform::kept_menu_entries(entries(letters));
  std::string out;
  for (size_t i = 0; i < letters.size(); i++)
    if (flags[i]) out += letters[i];
  return out;
}

}  // namespace

TEST(PageMenu, KeepsEditingEntriesAndOnlySeparatorsBetweenThem) {
  const struct {
    const char* menu;
    const char* left;
  } cases[] = {
      {"oooo", ""},             // back, forward, stop, reload: no menu at all
      {"", ""},
      {"eeesee", "eeesee"},     // a text field's menu stays as it is
      {"oooseee", "eee"},       // navigation before the editing entries, and its separator, go
      {"eeesoooseee", "eeeseee"},  // two separators around removed entries become one
      {"eeesooo", "eee"},       // no separator at the end
      {"seseo", "ese"},         // none at the start
      {"essse", "ese"},
      {"eoe", "ee"},
  };
  for (const auto& c : cases) EXPECT_EQ(kept(c.menu), c.left) << c.menu;
}
